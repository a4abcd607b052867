#include "host/command_line.h"

#include <windows.h>

#include <string_view>

namespace wendrop::host {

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

}  // namespace wendrop::host
