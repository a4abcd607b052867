#include "host/command_line.h"

#include <vector>

namespace wendrop::host {

namespace {

// argv[1] onwards; DOS hands a program one tail, the host hands it words.
std::vector<std::string> arguments;

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  arguments.clear();
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
}

std::string RawCommandTail() {
  std::string tail;
  for (const auto& argument : arguments) {
    if (&argument != &arguments.front()) {
      tail += ' ';
    }
    tail += argument;
  }
  return tail;
}

}  // namespace wendrop::host
