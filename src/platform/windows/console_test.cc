// The console's presentation on Windows, in this process: standard output is pointed at a pipe,
// or at the console when there is one, for the time of a test.

#include "platform/console.h"

#include <chrono>
#include <string>

#include "platform/code_page.h"
#include "test_support.h"

namespace wendrop::platform {

namespace {

using ConsoleTest = TempDirTest;

// `draw` between StartConsole and FinishConsole.
void Present(void (*draw)()) {
  StartConsole();
  draw();
  FinishConsole();
}

struct PipeRun {
  std::string output;
  double seconds = 0;
};

PipeRun DrawOnPipe(void (*draw)(), bool readerGone) {
  PipeRun run;
  const auto started = std::chrono::steady_clock::now();
  run.output = RunWithOutputOnPipe([draw] { Present(draw); }, readerGone);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return run;
}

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

TEST_F(ConsoleTest, PipeGetsOnlyThePlainFinalScreenAtOnce) {
  const PipeRun run = DrawOnPipe(WriteAndWait, false);
  EXPECT_EQ("\n\n ╔═╗ text\n\n\nend\n", run.output);  // LF alone, as on Linux
  EXPECT_LT(run.seconds, 2.0);                        // no beep, no wait
}

TEST_F(ConsoleTest, ClosedPipeDoesNotEndTheRun) {
  DrawOnPipe(WriteAndWait, true);
  EXPECT_EQ("end", ScreenRowText(6).substr(0, 3));
}

void DrawAFramedScreen() {
  SetColor(11, 0);
  ClearScreen();
  MoveCursor(2, 1);
  WriteScreen("\xC9" + std::string(78, '\xCD') + "\xBB");
  MoveCursor(20, 1);
  SetColor(7, 1);
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) {
    everyByte += static_cast<char>(byte);
  }
  WriteScreen(everyByte);
  MoveCursor(25, 1);
  WriteScreen("last row");
  EndScreenLine();  // scrolls everything up by one row
  SetColor(30, 4);
  MoveCursor(2, 14);
  WriteScreen("blinking yellow on red");
  WaitSeconds(0);  // draws now: what follows goes out as changes
  Beep();
  SetColor(9, 0);
  MoveCursor(2, 14);
  WriteScreen("light blue");
  MoveCursor(12, 1);
  SetColor(7, 0);
}

// The code point of the byte's glyph, from its UTF-8 bytes.
char32_t GlyphCode(unsigned char byte) {
  const std::string_view glyph = Cp437Glyph(byte);
  const auto lead = static_cast<unsigned char>(glyph[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  char32_t code = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t at = 1; at < length; ++at) {
    code = (code << 6) | (static_cast<unsigned char>(glyph[at]) & 0x3f);
  }
  return code;
}

// CTest gives the tests no console; .ci/windows.sh runs this one under a pseudo-terminal, which
// Wine turns into one.
TEST_F(ConsoleTest, ConsoleShowsTheModelAndIsRestoredAtTheEnd) {
  UnsetVariable("NO_COLOR");  // the colours are part of what is checked
  static ConsoleState before;
  static ConsoleState after;
  if (!RunWithOutputOnConsole([] { Present(DrawAFramedScreen); }, before, after)) {
    GTEST_SKIP() << "no console to draw on";
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
      const ConsoleCell& cell = after.cells[row - 1][column - 1];
      EXPECT_EQ(GlyphCode(CellAt(row, column).character), cell.character);
      EXPECT_EQ(CellAt(row, column).attribute, cell.attributes & 0xFF);
    }
  }
  EXPECT_EQ(0x07, after.attributes & 0xFF);
  EXPECT_EQ(11, after.cursorRow);
  EXPECT_EQ(0, after.cursorColumn);
  EXPECT_EQ(before.cursorVisible, after.cursorVisible);
}

}  // namespace

}  // namespace wendrop::platform
