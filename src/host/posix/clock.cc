/*
 * Splits a single reading of the system clock into local calendar fields, down to hundredths.
 */
#include "host/clock.h"

#include <time.h>

namespace wendrop::host {

ClockReading ReadWallClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) {
    return ClockReading{};
  }
  ClockReading reading;
  reading.year = local.tm_year + 1900;
  reading.month = local.tm_mon + 1;
  reading.day = local.tm_mday;
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  reading.second = local.tm_sec;
  // Cut, not rounded: 999,999,999 ns gives 99, so the field never reaches 100.
  reading.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
  return reading;
}

}  // namespace wendrop::host
