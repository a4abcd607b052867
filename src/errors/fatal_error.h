#pragma once

// The two ways a run ends in failure: a required setting left out, and a run-time fault. Each
// shows two lines from row 8 of the screen, adds an entry to the error log and gives the
// program's exit status.

#include <string_view>

#include "fault.h"

namespace wendrop::errors {

inline constexpr int kExitSetupIncomplete = 1;
inline constexpr int kExitFault = 2;

// "<key> is not defined in <setup file>", then "Please correct and try again!". A fault while
// it writes propagates to FatalErrorTrap like any other.
int ReportMissingSetting(std::string_view key, std::string_view setupFileName);

// How the fault handler ended: the exit status, and whether its entry reached the error log;
// when it did not, the fault inside the handler that kept it out.
struct FaultEnding {
  int exitStatus = kExitFault;
  bool logged = true;
  RuntimeFault handlerFault;
};

// Closes every file first, so the bulletin keeps what was written. A fault inside the handler
// is not handled again: it ends the run with one light-grey "Error" line and no log entry.
FaultEnding FatalErrorTrap(const RuntimeFault& fault);

}  // namespace wendrop::errors
