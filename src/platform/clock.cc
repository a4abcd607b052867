#include "platform/clock.h"

#include <optional>

#include "host/clock.h"

namespace wendrop::platform {

namespace {

std::optional<ClockReading> pinnedReading;

// `value` in decimal with leading zeros up to `width` digits; wider values stay whole.
std::string PaddedNumber(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return digits;
}

}  // namespace

ClockReading ReadClock() {
  return pinnedReading ? *pinnedReading : host::ReadWallClock();
}

void PinClock(const ClockReading& reading) {
  pinnedReading = reading;
}

void UnpinClock() {
  pinnedReading.reset();
}

std::string DateTextOf(const ClockReading& reading) {
  return PaddedNumber(reading.month, 2) + "-" + PaddedNumber(reading.day, 2) + "-" +
         PaddedNumber(reading.year, 4);
}

std::string TimeTextOf(const ClockReading& reading) {
  constexpr int kSecondsPerDay = 24 * 60 * 60;
  // Rounding works on the seconds of the day, so the carry runs through minutes and hours
  // and midnight wraps to 00:00:00 without touching the date.
  const int rounded = reading.hour * 3600 + reading.minute * 60 + reading.second +
                      (reading.hundredths >= 50 ? 1 : 0);
  const int secondOfDay = rounded % kSecondsPerDay;
  return PaddedNumber(secondOfDay / 3600, 2) + ":" + PaddedNumber(secondOfDay / 60 % 60, 2) + ":" +
         PaddedNumber(secondOfDay % 60, 2);
}

std::string CurrentDateText() {
  return DateTextOf(ReadClock());
}

std::string CurrentTimeText() {
  return TimeTextOf(ReadClock());
}

}  // namespace wendrop::platform
