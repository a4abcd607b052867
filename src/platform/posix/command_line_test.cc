/*
 * Sets a command line as a process receives it and checks the one text read back from it: how
 * arguments are joined, which blanks are dropped and at what length the text becomes a fault.
 */
#include "platform/command_line.h"

#include <vector>

#include "host/command_line.h"
#include "test_support.h"

namespace wendrop::platform {

namespace {

std::string TailOf(const std::vector<const char*>& arguments) {
  // The first entry is the program's name, which must not show in the tail: without further
  // arguments the tail is empty.
  std::vector<const char*> argv = {"wendrop"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  host::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  return CommandTail();
}

}  // namespace

TEST(CommandLine, TailJoinsArgumentsAndDropsLeadingBlanks) {
  const struct {
    std::vector<const char*> arguments;
    const char* tail;
  } cases[] = {
      {{}, ""},
      {{"daily.cfg"}, "daily.cfg"},
      {{"  d:\\bbs\\daily.cfg"}, "d:\\bbs\\daily.cfg"},
      {{"d:\\bbs\\daily", "cfg"}, "d:\\bbs\\daily cfg"},
      {{"daily.cfg  "}, "daily.cfg  "},
      {{"   "}, ""},
      {{"", "daily.cfg"}, "daily.cfg"},
      {{"\tdaily.cfg"}, "\tdaily.cfg"},  // only the blank is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(c.tail, TailOf(c.arguments));
  }
}

TEST(CommandLine, TailPastTheTextLimitIsFault15) {
  const std::string atLimit(32750, 'a');
  EXPECT_EQ(atLimit, TailOf({atLimit.c_str()}));
  // Each half alone is within the limit, but the joining blank makes 16375 + 1 + 16375 = 32751
  // bytes, one more than the text that passed above.
  const std::string half(16375, 'a');
  EXPECT_EQ(15, FaultNumberOf([&half] { TailOf({half.c_str(), half.c_str()}); }));
  EXPECT_EQ(half + " " + half, CommandTailOfAnyLength());
}

}  // namespace wendrop::platform
