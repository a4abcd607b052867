/*
 * Reads the local time, not UTC, field by field; milliseconds are cut to hundredths, not rounded,
 * so 987 becomes 98.
 */
#include "host/clock.h"

#include <windows.h>

namespace wendrop::host {

ClockReading ReadWallClock() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  ClockReading reading;
  reading.year = local.wYear;
  reading.month = local.wMonth;
  reading.day = local.wDay;
  reading.hour = local.wHour;
  reading.minute = local.wMinute;
  reading.second = local.wSecond;
  reading.hundredths = local.wMilliseconds / 10;
  return reading;
}

}  // namespace wendrop::host
