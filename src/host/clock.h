#pragma once

// The host's local wall clock. One implementation per host; platform/clock.h pins it for the
// tests and forms the program's date and time texts from it.

namespace wendrop::host {

struct ClockReading {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// The local date and time now, with hundredths. A time the host cannot convert reads as the
// start of the DOS clock, 1980-01-01 00:00:00.
ClockReading ReadWallClock();

}  // namespace wendrop::host
