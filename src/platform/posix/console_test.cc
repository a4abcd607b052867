// Live drawing on a terminal and the plain screen on a pipe, each in a child process whose
// standard output is a pseudo-terminal or a pipe, with the terminal's size and the variables
// that choose the form set for the child alone.

#include "platform/console.h"

#include <chrono>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/posix/terminal_picture_test_support.h"
#include "test_support.h"

namespace wendrop::platform {

namespace {

using ConsoleTest = TempDirTest;

// What the child's terminal says of itself; a null text leaves the variable unset.
struct TerminalSetting {
  unsigned short rows = kScreenRows;
  unsigned short columns = kScreenColumns;
  const char* term = "xterm";
  const char* noColor = nullptr;
};

// The entry that sets the variable to `value` in a child, or, for a null `value`, unsets it.
std::string VariableEntry(const char* name, const char* value) {
  return value == nullptr ? name : std::string(name) + "=" + value;
}

struct ChildRun {
  std::string output;
  int exitStatus = -1;
  double seconds = 0;
};

// Runs `draw` between StartConsole and FinishConsole in a child whose standard output is a
// pseudo-terminal or a pipe, and gives what came out.
ChildRun RunConsoleInChild(ChildOutput kind, void (*draw)(), const TerminalSetting& setting = {}) {
  ChildConditions conditions;
  conditions.output = kind;
  conditions.rows = setting.rows;
  conditions.columns = setting.columns;
  // Both variables are given in each run, so those of the shell that started the tests cannot
  // change the outcome.
  conditions.environment = {VariableEntry("TERM", setting.term),
                            VariableEntry("NO_COLOR", setting.noColor)};
  // The time includes starting and collecting the child, so limits on `seconds` must leave room
  // for that.
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun child = RunInChild(
      [draw] {
        StartConsole();
        draw();
        FinishConsole();
        return 0;
      },
      conditions);
  ChildRun run;
  run.output = child.output;
  run.exitStatus = child.exitStatus;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return run;
}

// Called in the child to produce output and in the test's own process to fill the model it is
// compared with. It must give the same screen each time, which is why it clears the screen before
// drawing.
void DrawAFramedScreen() {
  SetColor(11, 0);
  ClearScreen();
  MoveCursor(2, 1);
  WriteScreen("\xC9" + std::string(78, '\xCD') + "\xBB");
  MoveCursor(20, 1);
  SetColor(7, 1);
  std::string everyByte;
  // Control codes are among these bytes and must go out as glyphs: one sent raw would end up in
  // `stray` or, for byte 7, as an extra bell.
  for (int byte = 1; byte < 256; ++byte) {
    everyByte += static_cast<char>(byte);
  }
  WriteScreen(everyByte);
  MoveCursor(25, 1);
  WriteScreen("last row");
  EndScreenLine();  // scrolls everything up by one row
  // A foreground of 30 is 16 for blinking plus 14 for yellow, so with background 4 the attribute
  // is 0xCE.
  SetColor(30, 4);
  MoveCursor(2, 14);
  WriteScreen("blinking yellow on red");
  MoveCursor(2, 60);
  WriteScreen("x");  // a second change in the same row
  WaitSeconds(0);    // presents now: what follows goes out as changes
  Beep();
  SetColor(9, 0);
  MoveCursor(2, 14);
  // Covers only the first 10 of the 22 blinking cells, so the update has to switch blinking and
  // the red background off for these and leave the others alone.
  WriteScreen("light blue");
  // The tests expect the cursor to be left here when the run ends.
  MoveCursor(12, 1);
  SetColor(7, 0);
}

TEST_F(ConsoleTest, TerminalShowsTheModelAndIsRestoredAtTheEnd) {
  const ChildRun run = RunConsoleInChild(ChildOutput::Terminal, DrawAFramedScreen);
  ASSERT_EQ(0, run.exitStatus);
  const TerminalPicture picture = PictureOf(run.output);
  // Builds the expected screen in this process, where CellAt can read it.
  DrawAFramedScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
      EXPECT_EQ(CellAt(row, column).character, picture.cells[row - 1][column - 1].character);
      EXPECT_EQ(CellAt(row, column).attribute, picture.cells[row - 1][column - 1].attribute);
    }
  }
  EXPECT_EQ("", picture.stray);
  EXPECT_EQ(1, picture.bells);
  EXPECT_TRUE(picture.cursorHiddenWhileDrawing);
  EXPECT_TRUE(picture.cursorVisible);
  EXPECT_EQ(12, picture.row);
  EXPECT_EQ(1, picture.column);
  // The last 10 bytes are the colour reset (4) and the sequence that shows the cursor again (6),
  // so the user's shell gets a usable terminal back.
  EXPECT_EQ("\x1b[0m\x1b[?25h", run.output.substr(run.output.size() - 10));
}

// A note while the run waits stands in the screen's last rows, each a column short of the edge
// and a character of three bytes counted two columns wide, a long note cut to four rows with
// "...", so that nothing wraps or scrolls the screen. Once the wait ends every cell is drawn
// anew: the terminal shows the model cell for cell.
TEST_F(ConsoleTest, ANoteWhileWaitingTakesTheLastRowsUntilTheWaitEnds) {
  const std::string longNote = std::string(78, 'a') + "\xe2\x95\x90" + std::string(400, 'b');
  const struct {
    const char* name;
    std::string note;
    bool waitEnds;
    std::vector<std::string> noteRows;  // the rows the note shows in, to the bottom one
  } cases[] = {
      {"a short note", "wendrop: waiting", false, {"wendrop: waiting"}},
      {"a long note",
       longNote,
       false,
       {std::string(78, 'a'), "\xcd" + std::string(77, 'b'), std::string(79, 'b'),
        std::string(76, 'b') + "..."}},
      {"a long note, the wait over", longNote, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildConditions conditions;
    conditions.output = ChildOutput::Terminal;
    conditions.errorOnTerminal = true;
    conditions.environment = {"TERM=xterm", "NO_COLOR"};
    const ProgramRun run = RunInChild(
        [&c] {
          StartConsole();
          DrawAFramedScreen();
          BringScreenUpToDate();
          ShowNoteWhileWaiting(c.note);
          if (c.waitEnds) {
            EndNoteWhileWaiting();
          }
          FinishConsole();
          return 0;
        },
        conditions);
    ASSERT_EQ(0, run.exitStatus);
    const TerminalPicture picture = PictureOf(run.output);
    EXPECT_EQ("", picture.stray);
    ResetConsole();
    DrawAFramedScreen();
    const int firstNoteRow = kScreenRows - static_cast<int>(c.noteRows.size()) + 1;
    for (int row = 1; row <= kScreenRows; ++row) {
      SCOPED_TRACE(row);
      std::string shown;
      for (const ScreenCell& cell : picture.cells[row - 1]) {
        shown += static_cast<char>(cell.character);
      }
      std::string expected = ScreenRowText(row);
      if (row >= firstNoteRow) {
        expected = c.noteRows[row - firstNoteRow];
        expected.resize(kScreenColumns, ' ');
      }
      EXPECT_EQ(expected, shown);
    }
  }
}

void PresentOnce() {
  MoveCursor(3, 10);
  WriteScreen("same");
  WaitSeconds(0);
}

void PresentTwiceWithoutChange() {
  PresentOnce();
  MoveCursor(3, 10);
  WriteScreen("same");
  WaitSeconds(0);
}

TEST_F(ConsoleTest, TerminalGetsOnlyTheCellsThatChanged) {
  const ChildRun once = RunConsoleInChild(ChildOutput::Terminal, PresentOnce);
  const ChildRun twice = RunConsoleInChild(ChildOutput::Terminal, PresentTwiceWithoutChange);
  ASSERT_EQ(0, twice.exitStatus);
  // Equal byte for byte: presenting an unchanged screen must send nothing at all, not even a
  // cursor movement.
  EXPECT_EQ(once.output, twice.output);
}

void CountManyLines() {
  for (int line = 1; line <= 200000; ++line) {
    MoveCursor(5, 48);
    // Only multiples of 10000 put a "0" in column 48, as other counts have no leading zero. The
    // test can thus tell from that one cell that the last count was presented and not skipped by
    // the rate limit.
    WriteScreen(std::to_string(line % 10000));
    EndScreenLine();
  }
}

TEST_F(ConsoleTest, TerminalRedrawsAFastCountAtABoundedRate) {
  const ChildRun run = RunConsoleInChild(ChildOutput::Terminal, CountManyLines);
  ASSERT_EQ(0, run.exitStatus);
  // Drawn for every line, the count alone would take megabytes.
  EXPECT_LT(run.output.size(), 100000u);
  EXPECT_EQ('0', PictureOf(run.output).cells[4][47].character);  // the last count, 200000
}

// Has something for the plain form to leave out: trailing blanks, a bell, a wait, a colour and the
// empty rows below the last text, although the cursor ends in row 12.
void WriteAndWait() {
  MoveCursor(3, 2);
  WriteScreen("\xC9\xCD\xBB text  ");
  Beep();
  WaitSeconds(3);
  SetColor(12, 0);
  MoveCursor(6, 1);
  WriteScreen("end");
  MoveCursor(12, 1);
}

TEST_F(ConsoleTest, NoColorDrawsTheCharactersWithoutAnyColorSequence) {
  const struct {
    const char* noColor;
    // A variable that is set but empty counts as not set.
    bool inColor;
  } cases[] = {{nullptr, true}, {"", true}, {"1", false}};
  DrawAFramedScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noColor == nullptr ? "not set" : c.noColor);
    const ChildRun run =
        RunConsoleInChild(ChildOutput::Terminal, DrawAFramedScreen, {.noColor = c.noColor});
    ASSERT_EQ(0, run.exitStatus);
    const TerminalPicture picture = PictureOf(run.output);
    // Any sequence ending in "m" is counted, so without colour even the closing reset must be
    // missing. Attributes are not compared below for the same reason.
    EXPECT_EQ(c.inColor, picture.colorSequences > 0);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(CellAt(row, column).character, picture.cells[row - 1][column - 1].character)
            << "row " << row << ", column " << column;
      }
    }
    EXPECT_EQ("", picture.stray);
    EXPECT_TRUE(picture.cursorVisible);
    EXPECT_EQ(12, picture.row);
  }
}

void WriteEndAtRow6() {
  MoveCursor(6, 1);
  WriteScreen("end");
}

TEST_F(ConsoleTest, TerminalThatShowsTheScreenIsDrawnLive) {
  // The first case fits the screen exactly; one row or column less belongs to the plain form
  // tested below.
  const TerminalSetting cases[] = {
      {.rows = 25, .columns = 80},
      {.rows = 60, .columns = 200, .term = nullptr},
      {.rows = 0, .columns = 0},  // no size given
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " by " << c.columns);
    const ChildRun run = RunConsoleInChild(ChildOutput::Terminal, WriteEndAtRow6, c);
    ASSERT_EQ(0, run.exitStatus);
    EXPECT_EQ("\x1b[?25l", run.output.substr(0, 6));
    EXPECT_EQ('e', PictureOf(run.output).cells[5][0].character);
  }
}

TEST_F(ConsoleTest, SmallOrDumbTerminalGetsOnlyThePlainFinalScreenAtOnce) {
  const TerminalSetting cases[] = {
      {.rows = 24, .columns = 80},
      {.rows = 25, .columns = 79},
      {.rows = 12, .columns = 40, .noColor = "1"},
      {.term = "dumb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " by " << c.columns << ", TERM " << c.term);
    const ChildRun run = RunConsoleInChild(ChildOutput::Terminal, WriteAndWait, c);
    ASSERT_EQ(0, run.exitStatus);
    // Rows 1 and 2 are empty, row 3 keeps its leading blank but loses the trailing ones, and the
    // output stops after row 6.
    EXPECT_EQ("\n\n ╔═╗ text\n\n\nend\n", run.output);
    EXPECT_LT(run.seconds, 2.0);  // no beep, no wait
  }
}

TEST_F(ConsoleTest, PipeGetsOnlyThePlainFinalScreenAtOnce) {
  const ChildRun run = RunConsoleInChild(ChildOutput::Pipe, WriteAndWait);
  ASSERT_EQ(0, run.exitStatus);
  EXPECT_EQ("\n\n ╔═╗ text\n\n\nend\n", run.output);
  EXPECT_LT(run.seconds, 2.0);  // no beep, no wait
}

TEST_F(ConsoleTest, ClosedPipeDoesNotEndTheRun) {
  // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process; status
  // 0 shows that the run reached its normal end.
  EXPECT_EQ(0, RunConsoleInChild(ChildOutput::ClosedPipe, WriteAndWait).exitStatus);
}

}  // namespace

}  // namespace wendrop::platform
