// Live drawing on a terminal and the plain screen on a pipe, each in a child process whose
// standard output is a pseudo-terminal or a pipe, with the terminal's size and the variables
// that choose the form set for the child alone.

#include "platform/console.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

#include "platform/code_page.h"
#include "test_support.h"

namespace wendrop::platform {

namespace {

using ConsoleTest = TempDirTest;

// A small terminal: enough of the control sequences to rebuild the screen from what live drawing
// sent, and to tell whether anything else slipped through.
struct TerminalPicture {
  // Indexed from 0, while `row` and `column` count from 1 as the control sequences do.
  ScreenCell cells[kScreenRows][kScreenColumns];
  int row = 1;
  int column = 1;
  // Low four bits are the foreground, the next three the background and the top bit blinking; 0x07
  // is light grey on black.
  unsigned char attribute = 0x07;
  bool cursorVisible = true;
  // Starts true and is cleared for good by the first glyph that arrives while the cursor is
  // visible.
  bool cursorHiddenWhileDrawing = true;
  int bells = 0;
  int colorSequences = 0;
  std::string stray;  // bytes that are neither a known sequence nor a glyph
};

// Inverts Cp437Glyph by trying each byte in turn; the lowest match wins. A glyph outside the code
// page gives 0, which then shows up as a wrong character when the cells are compared.
unsigned char ByteOfGlyph(std::string_view glyph) {
  for (int byte = 1; byte < 256; ++byte) {
    if (Cp437Glyph(static_cast<unsigned char>(byte)) == glyph) {
      return static_cast<unsigned char>(byte);
    }
  }
  return 0;
}

// PC colour of an ANSI colour offset: the terminal's order is red, green, yellow, blue.
int PcColorOf(int ansiOffset) {
  // The two orders differ by exchanging the red and blue bits: yellow is 3 (red 1 + green 2) on
  // the terminal and 6 (red 4 + green 2) here.
  constexpr int kPcColors[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcColors[ansiOffset];
}

// A number parameter of a sequence; an empty one stands for `omitted`.
int ParameterValue(std::string_view text, int omitted) {
  return text.empty() ? omitted : std::stoi(std::string(text));
}

// Applies the codes from left to right on top of the present attribute, so a 0 wipes whatever came
// before it. From any state, "0;5;93;44" gives blinking, foreground 8 + 6 = 14 and background 1,
// which is 0x9E.
void ApplyColors(TerminalPicture& picture, std::string_view parameters) {
  int foreground = picture.attribute & 0x0F;
  int background = (picture.attribute >> 4) & 7;
  bool blink = (picture.attribute & 0x80) != 0;
  // The bound includes the end of the text so that an empty parameter list still makes one pass,
  // as code 0: a bare "m" sequence is a reset.
  for (std::size_t start = 0; start <= parameters.size();) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const int code = ParameterValue(parameters.substr(start, end - start), 0);
    if (code == 0) {
      foreground = 7;
      background = 0;
      blink = false;
    } else if (code == 5) {
      blink = true;
    } else if (code >= 30 && code <= 37) {
      foreground = PcColorOf(code - 30);
    } else if (code >= 90 && code <= 97) {
      foreground = 8 + PcColorOf(code - 90);
    } else if (code >= 40 && code <= 47) {
      background = PcColorOf(code - 40);
    } else {
      picture.stray += "SGR " + std::to_string(code) + " ";
    }
    start = end + 1;
  }
  picture.attribute =
      static_cast<unsigned char>((blink ? 0x80 : 0) | (background << 4) | foreground);
}

void ApplySequence(TerminalPicture& picture, std::string_view parameters, char final) {
  if (final == 'H') {
    const std::size_t semicolon = std::min(parameters.find(';'), parameters.size());
    picture.row = ParameterValue(parameters.substr(0, semicolon), 1);
    // Without a semicolon the start is held to the end of the text, because substr throws beyond
    // it; the column is then empty and counts as 1.
    picture.column =
        ParameterValue(parameters.substr(std::min(semicolon + 1, parameters.size())), 1);
  } else if (final == 'm') {
    ++picture.colorSequences;
    ApplyColors(picture, parameters);
  } else if (parameters == "?25" && (final == 'l' || final == 'h')) {
    // Clearing the whole screen is the one other sequence accepted, and it leaves the cells as
    // they are. Anything else is kept in `stray`, where the tests can see it.
    picture.cursorVisible = final == 'h';
  } else if (!(final == 'J' && parameters == "2")) {
    picture.stray += "ESC[" + std::string(parameters) + final + " ";
  }
}

void PutGlyph(TerminalPicture& picture, std::string_view glyph) {
  if (picture.cursorVisible) {
    picture.cursorHiddenWhileDrawing = false;
  }
  // The picture does not wrap: a glyph in column 80 leaves the column at 81, and another one
  // without a new cursor position is reported here. Drawing must therefore place the cursor itself
  // for each row.
  if (picture.row < 1 || picture.row > kScreenRows || picture.column < 1 ||
      picture.column > kScreenColumns) {
    picture.stray += "glyph off the screen ";
    return;
  }
  picture.cells[picture.row - 1][picture.column - 1] = {ByteOfGlyph(glyph), picture.attribute};
  ++picture.column;
}

// Walks the bytes once, taking a control sequence, a bell, another control byte or one glyph at
// each step. Line ends count as stray too, since live drawing is expected to move by cursor
// positions alone.
TerminalPicture PictureOf(std::string_view output) {
  TerminalPicture picture;
  for (std::size_t at = 0; at < output.size();) {
    const auto byte = static_cast<unsigned char>(output[at]);
    if (byte == 0x1b && at + 1 < output.size() && output[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < output.size() && (std::isdigit(static_cast<unsigned char>(output[end])) ||
                                     output[end] == ';' || output[end] == '?')) {
        ++end;
      }
      ApplySequence(picture, output.substr(at + 2, end - at - 2), output[end]);
      at = end + 1;
    } else if (byte == '\a') {
      ++picture.bells;
      ++at;
    } else if (byte < 0x20 || byte == 0x7f) {
      picture.stray += "control " + std::to_string(byte) + " ";
      ++at;
    } else {
      // The lead byte tells the length of a UTF-8 character, so a box-drawing glyph of three bytes
      // fills a single cell.
      const std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
      PutGlyph(picture, output.substr(at, length));
      at += length;
    }
  }
  return picture;
}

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
