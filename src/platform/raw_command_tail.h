#pragma once

// The command-line tail as the host hands it over, before CommandTail drops its leading blanks.
// One implementation per host (command_line_posix.cc, command_line_windows.cc), each with the
// SetCommandLine that the host needs.

#include <string>

namespace wendrop::platform {

// Linux: the arguments after the program's name, joined by single blanks. Windows: the
// process's command line after the program's name, exactly as typed.
std::string RawCommandTail();

}  // namespace wendrop::platform
