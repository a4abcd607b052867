// The console's presentation on Windows, in this process: standard output is pointed at a pipe,
// or at the console when there is one, for the time of a test.

#include "platform/console.h"

#include <windows.h>

#include <chrono>
#include <string>

#include "platform/code_page.h"
#include "test_support.h"

namespace wendrop::platform {

namespace {

using ConsoleTest = TempDirTest;

// Runs `draw` between StartConsole and FinishConsole with standard output on `output`.
void DrawOn(HANDLE output, void (*draw)()) {
  const HANDLE earlier = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  StartConsole();
  draw();
  FinishConsole();
  SetStdHandle(STD_OUTPUT_HANDLE, earlier);
}

struct PipeRun {
  std::string output;
  double seconds = 0;
};

// The pipe holds all that comes out, so it is read once the drawing is over.
PipeRun DrawOnPipe(void (*draw)(), bool readerGone) {
  PipeRun run;
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
  if (readerGone) {
    CloseHandle(readEnd);
  }
  const auto started = std::chrono::steady_clock::now();
  DrawOn(writeEnd, draw);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  CloseHandle(writeEnd);
  if (readerGone) {
    return run;
  }
  char buffer[4096];
  for (DWORD got = 0; ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0;) {
    run.output.append(buffer, got);
  }
  CloseHandle(readEnd);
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

WCHAR GlyphCode(unsigned char byte) {
  const std::string_view glyph = Cp437Glyph(byte);
  WCHAR code = 0;
  MultiByteToWideChar(CP_UTF8, 0, glyph.data(), static_cast<int>(glyph.size()), &code, 1);
  return code;
}

// CTest gives the tests no console; .ci/windows.sh runs this one under a pseudo-terminal, which
// Wine turns into one.
TEST_F(ConsoleTest, ConsoleShowsTheModelAndIsRestoredAtTheEnd) {
  const HANDLE console =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO before{};
  CONSOLE_CURSOR_INFO cursorBefore{};
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode) ||
      !GetConsoleScreenBufferInfo(console, &before) ||
      !GetConsoleCursorInfo(console, &cursorBefore)) {
    GTEST_SKIP() << "no console to draw on";
  }
  SetEnvironmentVariableA("NO_COLOR", nullptr);  // the colours are part of what is checked
  DrawOn(console, DrawAFramedScreen);

  const SHORT left = before.srWindow.Left;
  const SHORT top = before.srWindow.Top;
  static CHAR_INFO shown[kScreenRows][kScreenColumns];
  SMALL_RECT area{left, top, static_cast<SHORT>(left + kScreenColumns - 1),
                  static_cast<SHORT>(top + kScreenRows - 1)};
  ASSERT_TRUE(ReadConsoleOutputW(console, &shown[0][0], COORD{kScreenColumns, kScreenRows},
                                 COORD{0, 0}, &area));
  CONSOLE_SCREEN_BUFFER_INFO after{};
  CONSOLE_CURSOR_INFO cursorAfter{};
  GetConsoleScreenBufferInfo(console, &after);
  GetConsoleCursorInfo(console, &cursorAfter);
  CloseHandle(console);

  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
      const CHAR_INFO& cell = shown[row - 1][column - 1];
      EXPECT_EQ(GlyphCode(CellAt(row, column).character), cell.Char.UnicodeChar);
      EXPECT_EQ(CellAt(row, column).attribute, cell.Attributes & 0xFF);
    }
  }
  EXPECT_EQ(0x07, after.wAttributes & 0xFF);
  EXPECT_EQ(top + 11, after.dwCursorPosition.Y);
  EXPECT_EQ(left, after.dwCursorPosition.X);
  EXPECT_EQ(cursorBefore.bVisible, cursorAfter.bVisible);
}

}  // namespace

}  // namespace wendrop::platform
