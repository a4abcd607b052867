#include "platform/command_line.h"

#include <vector>

#include "platform/text.h"

namespace wendrop::platform {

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

std::string CommandTail() {
  std::string tail;
  for (const auto& argument : arguments) {
    if (&argument != &arguments.front()) {
      tail += ' ';
    }
    tail += argument;
  }
  tail.erase(0, tail.find_first_not_of(' '));
  CheckTextLength(tail.size(), 670);
  return tail;
}

}  // namespace wendrop::platform
