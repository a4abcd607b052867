#include "platform/command_line.h"

#include "platform/raw_command_tail.h"
#include "platform/text.h"

namespace wendrop::platform {

std::string CommandTail() {
  std::string tail = CommandTailOfAnyLength();
  CheckTextLength(tail.size(), 670);
  return tail;
}

std::string CommandTailOfAnyLength() {
  std::string tail = RawCommandTail();
  tail.erase(0, tail.find_first_not_of(' '));
  return tail;
}

}  // namespace wendrop::platform
