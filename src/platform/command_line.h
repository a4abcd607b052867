#pragma once

// The program's command-line tail, DOS style: one text after the program's name.

#include <string>

namespace wendrop::platform {

// Keeps the process's arguments for CommandTail; main calls it first.
void SetCommandLine(int argc, const char* const* argv);
// The arguments joined by single blanks, without leading blanks (byte 32 only). A tail past the
// text limit is fault 15.
std::string CommandTail();

}  // namespace wendrop::platform
