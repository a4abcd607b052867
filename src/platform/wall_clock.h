#pragma once

// The host's local wall clock, under the pinning and the texts of clock.h. One implementation
// per host (clock_posix.cc, clock_windows.cc).

#include "platform/clock.h"

namespace wendrop::platform {

// The local date and time now, with hundredths. A time the host cannot convert reads as the
// start of the DOS clock, 1980-01-01 00:00:00.
ClockReading ReadWallClock();

}  // namespace wendrop::platform
