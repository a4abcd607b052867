#pragma once

// The command-line tail as the host hands it over, before platform/command_line.h drops its
// leading blanks. One implementation per host.

#include <string>

namespace wendrop::host {

// Keeps the process's arguments for RawCommandTail; main calls it first. Windows hands a
// program its command line whole, so there it keeps nothing.
void SetCommandLine(int argc, const char* const* argv);
// Linux: the arguments after the program's name, joined by single blanks. Windows: the
// process's command line after the program's name, exactly as typed.
std::string RawCommandTail();

}  // namespace wendrop::host
