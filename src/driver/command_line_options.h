#pragma once

// The tails that ask about the program instead of naming a setup file: -h, --help and
// --version. An option counts only as the whole tail, byte for byte, so that every other tail
// stays a setup file's name: "--helpme", "-h x" and "--help " with its blank name files.

#include <string>
#include <string_view>

namespace wendrop::driver {

enum class TailRequest { Run, Usage, Version };

// What the tail asks for, given as CommandTail takes it: leading blanks dropped, nothing else.
TailRequest RequestOfTail(std::string_view tail);

// The usage, a few lines each ended by LF.
std::string UsageText();
// The release version, then the identity text that the bulletin and the error log carry:
// "wendrop 1.3.0 (bulletin format 1.02)" and LF.
std::string VersionLine();

}  // namespace wendrop::driver
