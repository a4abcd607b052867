#pragma once

// The program's command-line tail, DOS style: one text after the program's name, as the host
// keeps it (host/command_line.h).

#include <string>

namespace wendrop::platform {

// What followed the program's name, without leading blanks (byte 32 only): on Linux the
// arguments joined by single blanks, on Windows the raw tail of the command line, blanks as
// typed. A tail past the text limit is fault 15.
std::string CommandTail();
// The same tail at any length, never raising: for the options, which are looked at before the
// fault handler is in place.
std::string CommandTailOfAnyLength();

}  // namespace wendrop::platform
