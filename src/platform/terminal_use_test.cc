/*
 * Runs two tables of terminal reports through ChooseTerminalUse, one for each way of drawing, and
 * compares both answers with the expected ones. The rows share no state, so their order does not
 * matter. The same "dumb" report of 25 by 80 stands in both tables with opposite results, which
 * pins down where TERM counts.
 */
#include "platform/terminal_use.h"

#include "test_support.h"

namespace wendrop::platform {

namespace {

// The rule both programs follow, drawn with control sequences as on Linux and as the viewer
// always is.
TEST(TerminalUse, LiveAndInColourOnlyOnATerminalFitForIt) {
  const struct {
    const char* name;
    // The fields run isTerminal, the NO_COLOR text, TERM, rows, columns, so 24, 80 is one row
    // short of the screen.
    host::TerminalReport report;
    bool live;
    bool color;
  } cases[] = {
      {"pipe", {false, "", "xterm", 25, 80}, false, false},
      {"pipe under NO_COLOR", {false, "1", "", 0, 0}, false, false},
      {"80 by 25", {true, "", "xterm", 25, 80}, true, true},
      {"larger", {true, "", "xterm-256color", 50, 200}, true, true},
      {"no size given, no TERM", {true, "", "", 0, 0}, true, true},
      {"NO_COLOR", {true, "1", "xterm", 25, 80}, true, false},
      {"NO_COLOR=0 is set too", {true, "0", "xterm", 25, 80}, true, false},
      {"NO_COLOR set empty", {true, "", "xterm", 25, 80}, true, true},
      {"dumb", {true, "", "dumb", 25, 80}, false, false},
      {"dumb under NO_COLOR", {true, "1", "dumb", 0, 0}, false, false},
      {"TERM dumber", {true, "", "dumber", 25, 80}, true, true},
      {"24 rows: colours, but no live screen", {true, "", "xterm", 24, 80}, false, true},
      {"79 columns under NO_COLOR", {true, "1", "xterm", 25, 79}, false, false},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share the same EXPECT lines.
    SCOPED_TRACE(c.name);
    const TerminalUse use = ChooseTerminalUse(c.report, TerminalDrawing::ControlSequences);
    EXPECT_EQ(c.live, use.live);
    EXPECT_EQ(c.color, use.color);
  }
}

// A Windows console is drawn with its own calls, which TERM does not concern.
TEST(TerminalUse, TermPlaysNoPartForAConsoleDrawnWithItsOwnCalls) {
  // The 24 by 80 window loses live drawing here too: the size rule holds for both ways of drawing.
  const struct {
    const char* name;
    host::TerminalReport report;
    bool live;
    bool color;
  } cases[] = {
      {"dumb", {true, "", "dumb", 25, 80}, true, true},
      {"dumb under NO_COLOR", {true, "1", "dumb", 30, 120}, true, false},
      {"redirected", {false, "", "dumb", 0, 0}, false, false},
      {"a small window", {true, "", "", 24, 80}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalUse use = ChooseTerminalUse(c.report, TerminalDrawing::ConsoleCalls);
    EXPECT_EQ(c.live, use.live);
    EXPECT_EQ(c.color, use.color);
  }
}

}  // namespace

}  // namespace wendrop::platform
