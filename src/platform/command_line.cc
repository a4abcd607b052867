/*
 * Drops the raw tail's leading blanks before measuring it, so they do not count towards the text
 * limit.
 */
#include "platform/command_line.h"

#include "host/command_line.h"
#include "platform/fault_locations.h"
#include "platform/text.h"

namespace wendrop::platform {

std::string CommandTail() {
  std::string tail = CommandTailOfAnyLength();
  CheckTextLength(tail.size(), kLocationCommandTailLength);
  return tail;
}

std::string CommandTailOfAnyLength() {
  std::string tail = host::RawCommandTail();
  // An all-blank tail gives npos here and is erased whole.
  tail.erase(0, tail.find_first_not_of(' '));
  return tail;
}

}  // namespace wendrop::platform
