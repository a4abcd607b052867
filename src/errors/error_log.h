#pragma once

// WENDROP.ERR in the current directory: the record of every failed run. It is never emptied;
// an absent or empty one is written anew with its heading:
//
//   Wendrop - The Ostrel Callers Log Bulletin v1.02
//   -------------------------------------------------------------------------------
//   Date          Time      Error Description
//   -------------------------------------------------------------------------------
//   03-07-1996  08:15:02    TEXT is not defined in SETUP.CFG
//   03-07-1996  09:00:41    Error 62 at address 624
//
// An entry is appended at a Ctrl-Z among the file's last 256 bytes, where the file is cut, else
// at its end. Runs that fail at the same time take turns, so every entry lands whole and once.

#include <string_view>

namespace wendrop::errors {

inline constexpr char kErrorLogName[] = "WENDROP.ERR";

// Adds one dated entry, with the heading first when the log is new. Needs file 1 free; raises
// the faults of the file layer (75 for a read-only log, and for a log that is a file the run
// reads or has written, which then keeps every byte).
void WriteErrorLogEntry(std::string_view description);

}  // namespace wendrop::errors
