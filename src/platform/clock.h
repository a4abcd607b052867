#pragma once

// The date and time texts of the bulletin and the error log, read from the local wall clock.

#include <string>

#include "host/clock.h"

namespace wendrop::platform {

// A reading of the local date and time, as the host's clock gives it.
using ClockReading = host::ClockReading;

// The local wall clock, or the pinned reading when the tests have pinned one.
ClockReading ReadClock();
// Tests fix the clock with these; the program never calls them.
void PinClock(const ClockReading& reading);
void UnpinClock();

// "MM-DD-YYYY".
std::string DateTextOf(const ClockReading& reading);
// "HH:MM:SS", the seconds rounded up from 50 hundredths with the carry passed on, 24 hours
// becoming 00; the date does not move.
std::string TimeTextOf(const ClockReading& reading);

// Each reads the clock on its own.
std::string CurrentDateText();
std::string CurrentTimeText();

}  // namespace wendrop::platform
