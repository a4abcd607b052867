#include "host/console.h"

#include <windows.h>

#include <cmath>
#include <vector>

namespace wendrop::host {

// A Windows console, drawn into its buffer cell by cell. The console's attribute is the PC's
// attribute byte, bit for bit, except that bit 7 shows as a bright background instead of a
// blink; under NO_COLOR every cell keeps the attribute the console had when the run began. A
// console call that fails, as some do under Wine or on a handle that is not quite a console,
// is ignored.

namespace {

constexpr DWORD kBeepHertz = 800;
constexpr WORD kLightGreyOnBlack = 0x07;

struct Console {
  HANDLE output = INVALID_HANDLE_VALUE;
  bool inColor = true;
  WORD plainAttribute = kLightGreyOnBlack;  // of the blank window and of what follows the run
  COORD origin{};                           // the buffer cell of row 1, column 1
  CONSOLE_CURSOR_INFO cursor{25, TRUE};     // the cursor as the user had it
};

Console console;

COORD BufferCell(int row, int column) {
  return COORD{static_cast<SHORT>(console.origin.X + column - 1),
               static_cast<SHORT>(console.origin.Y + row - 1)};
}

// The UTF-16 code of a glyph; every glyph the console model draws is a single UTF-16 unit.
WCHAR GlyphCode(std::string_view glyph) {
  WCHAR code = L' ';
  MultiByteToWideChar(CP_UTF8, 0, glyph.data(), static_cast<int>(glyph.size()), &code, 1);
  return code;
}

// The rows the user sees, blank in light grey, so no old text stays beside the screen.
void ClearWindow(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const COORD start{0, info.srWindow.Top};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                      static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
  DWORD done = 0;
  FillConsoleOutputCharacterW(console.output, L' ', cells, start, &done);
  FillConsoleOutputAttribute(console.output, console.plainAttribute, cells, start, &done);
}

DWORD Milliseconds(std::chrono::duration<double> length) {
  return static_cast<DWORD>(std::lround(length.count() * 1000.0));
}

}  // namespace

bool DrawsWithControlSequences() {
  return false;
}

void StartDrawing(bool inColor) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  console = Console{};
  console.output = output;
  console.inColor = inColor;
  console.plainAttribute = inColor ? kLightGreyOnBlack : info.wAttributes;
  console.origin = COORD{info.srWindow.Left, info.srWindow.Top};
  GetConsoleCursorInfo(output, &console.cursor);
  CONSOLE_CURSOR_INFO hidden = console.cursor;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(output, &hidden);
  ClearWindow(info);
}

// Each run in one call.
void DrawCells(std::span<const CellRun> runs) {
  std::vector<CHAR_INFO> cells;
  for (const CellRun& run : runs) {
    cells.resize(run.cells.size());
    for (std::size_t at = 0; at < run.cells.size(); ++at) {
      cells[at].Char.UnicodeChar = GlyphCode(run.cells[at].glyph);
      cells[at].Attributes = console.inColor ? run.cells[at].attribute : console.plainAttribute;
    }
    const COORD start = BufferCell(run.row, run.column);
    SMALL_RECT area{start.X, start.Y, static_cast<SHORT>(start.X + cells.size() - 1), start.Y};
    WriteConsoleOutputW(console.output, cells.data(), COORD{static_cast<SHORT>(cells.size()), 1},
                        COORD{0, 0}, &area);
  }
}

// The row is blanked to the buffer's right edge.
void ReadyRowForText(int row) {
  const COORD start = BufferCell(row, 1);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console.output, &info);
  const DWORD cells = info.dwSize.X > start.X ? static_cast<DWORD>(info.dwSize.X - start.X) : 0;
  DWORD done = 0;
  FillConsoleOutputCharacterW(console.output, L' ', cells, start, &done);
  FillConsoleOutputAttribute(console.output, console.plainAttribute, cells, start, &done);
  SetConsoleTextAttribute(console.output, console.plainAttribute);
  SetConsoleCursorPosition(console.output, start);
}

void EndDrawing(int row, int column) {
  SetConsoleTextAttribute(console.output, console.plainAttribute);
  SetConsoleCursorPosition(console.output, BufferCell(row, column));
  SetConsoleCursorInfo(console.output, &console.cursor);
}

// Windows runs the console's event handler on a thread of its own while the run goes on; the
// console's state was set before it could run.
void EndDrawingFromSignal(int lastRow) {
  SetConsoleTextAttribute(console.output, console.plainAttribute);
  SetConsoleCursorInfo(console.output, &console.cursor);
  SetConsoleCursorPosition(console.output, BufferCell(lastRow, 1));
  DWORD written = 0;
  WriteConsoleW(console.output, L"\r\n", 2, &written, nullptr);
}

// Where there is no speaker (Wine, many servers) Beep returns at once; the run still pauses for
// the tone's time.
void SoundTone(std::chrono::duration<double> length) {
  const DWORD tone = Milliseconds(length);
  const ULONGLONG started = GetTickCount64();
  ::Beep(kBeepHertz, tone);
  const ULONGLONG took = GetTickCount64() - started;
  if (took < tone) {
    Sleep(static_cast<DWORD>(tone - took));
  }
}

void Pause(std::chrono::duration<double> length) {
  Sleep(Milliseconds(length));
}

}  // namespace wendrop::host
