#include "platform/command_line.h"

#include <windows.h>

#include <string_view>

#include "platform/raw_command_tail.h"

namespace wendrop::platform {

// Windows hands a program its command line whole, as DOS did, so the words that main got are
// not needed.
void SetCommandLine(int, const char* const*) {}

// The program's name ends, as Windows reads it, at the first blank or tab outside double
// quotes; the quotes themselves belong to the name.
std::string RawCommandTail() {
  const std::string_view line = GetCommandLineA();
  bool quoted = false;
  std::size_t end = 0;
  while (end < line.size() && (quoted || (line[end] != ' ' && line[end] != '\t'))) {
    if (line[end] == '"') {
      quoted = !quoted;
    }
    ++end;
  }
  return std::string(line.substr(end));
}

}  // namespace wendrop::platform
