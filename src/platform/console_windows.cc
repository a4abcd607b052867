#include "platform/console.h"

#include <windows.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "host/errors.h"
#include "platform/code_page.h"
#include "platform/console_presentation.h"

namespace wendrop::platform {

// A Windows console, drawn into its buffer cell by cell. The console's attribute is the PC's
// attribute byte, bit for bit, except that bit 7 shows as a bright background instead of a
// blink; under NO_COLOR every cell keeps the attribute the console had when the run began. A
// console call that fails, as some do under Wine or on a handle that is not quite a console,
// is ignored: the screen must never end the run.

namespace {

enum class Presentation { Nowhere, Live, PlainAtEnd };

constexpr DWORD kBeepHertz = 800;

struct Console {
  HANDLE output = INVALID_HANDLE_VALUE;
  bool inColor = true;
  WORD plainAttribute = kLightGreyOnBlack;  // of the blank window and of what follows the run
  COORD origin{};                           // the buffer cell of row 1, column 1
  CONSOLE_CURSOR_INFO cursor{25, TRUE};     // the cursor as the user had it
  ScreenCell shown[kScreenRows][kScreenColumns] = {};
  bool drawn = false;  // false until the first presentation has drawn every cell
};

Presentation presentation = Presentation::Nowhere;
Console console;
// Read by the console event handler, which Windows runs on a thread of its own.
volatile LONG drawingLive = 0;
volatile LONG printingAtEnd = 0;

// The UTF-16 code of each byte's glyph; every code page 437 glyph is a single UTF-16 unit.
std::array<WCHAR, 256> GlyphCodes() {
  std::array<WCHAR, 256> codes{};
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = Cp437Glyph(static_cast<unsigned char>(byte));
    codes[byte] = L' ';
    MultiByteToWideChar(CP_UTF8, 0, glyph.data(), static_cast<int>(glyph.size()), &codes[byte], 1);
  }
  return codes;
}

COORD BufferCell(int row, int column) {
  return COORD{static_cast<SHORT>(console.origin.X + column - 1),
               static_cast<SHORT>(console.origin.Y + row - 1)};
}

// Draws one row's cells from `first` to `last` (columns from 0) in one call.
void DrawRowSpan(int row, const CHAR_INFO* cells, int first, int last) {
  const COORD start = BufferCell(row + 1, first + 1);
  SMALL_RECT area{start.X, start.Y, static_cast<SHORT>(start.X + last - first), start.Y};
  WriteConsoleOutputW(console.output, cells, COORD{kScreenColumns, 1},
                      COORD{static_cast<SHORT>(first), 0}, &area);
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

// A write that fails, such as to a closed pipe, is dropped.
void WriteToOutput(HANDLE output, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

DWORD MillisecondsOfTicks(long ticks) {
  return static_cast<DWORD>(std::lround(ticks * 1000.0 / kTicksPerSecond));
}

// A variable that is not set reads as empty.
std::string Variable(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) {
    return {};
  }
  std::string value(size, '\0');
  value.resize(GetEnvironmentVariableA(name, value.data(), size));
  return value;
}

}  // namespace

bool IsDrawingLive() {
  return presentation == Presentation::Live;
}

// Sends each row's changed cells, from its first change to its last.
void DrawChangedCells() {
  static const std::array<WCHAR, 256> glyphCodes = GlyphCodes();
  for (int row = 0; row < kScreenRows; ++row) {
    CHAR_INFO cells[kScreenColumns];
    int first = -1;
    int last = -1;
    for (int column = 0; column < kScreenColumns; ++column) {
      const ScreenCell cell = CellAt(row + 1, column + 1);
      cells[column].Char.UnicodeChar = glyphCodes[cell.character];
      cells[column].Attributes = console.inColor ? cell.attribute : console.plainAttribute;
      ScreenCell& shown = console.shown[row][column];
      if (console.drawn && cell.character == shown.character && cell.attribute == shown.attribute) {
        continue;
      }
      shown = cell;
      first = first < 0 ? column : first;
      last = column;
    }
    if (first >= 0) {
      DrawRowSpan(row, cells, first, last);
    }
  }
  console.drawn = true;
}

void SoundTone() {
  // Where there is no speaker (Wine, many servers) Beep returns at once; the run still pauses
  // for the tone's time, as on the PC.
  const DWORD tone = MillisecondsOfTicks(kBeepTicks);
  const ULONGLONG started = GetTickCount64();
  ::Beep(kBeepHertz, tone);
  const ULONGLONG took = GetTickCount64() - started;
  if (took < tone) {
    Sleep(static_cast<DWORD>(tone - took));
  }
}

void PauseTicks(long ticks) {
  Sleep(MillisecondsOfTicks(ticks));
}

void StartConsole() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  console = Console{};
  console.output = output;
  // TERM describes terminals that take control sequences, which a console is not.
  const std::string noColor = Variable("NO_COLOR");
  OutputReport report;
  report.isTerminal = GetConsoleMode(output, &mode) && GetConsoleScreenBufferInfo(output, &info);
  report.noColor = noColor;
  if (report.isTerminal) {
    report.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    report.columns = info.srWindow.Right - info.srWindow.Left + 1;
  }
  const ConsoleForm form = ChooseConsoleForm(report);
  if (form == ConsoleForm::PlainAtEnd) {
    presentation = Presentation::PlainAtEnd;
    InterlockedExchange(&printingAtEnd, 1);
    return;
  }
  presentation = Presentation::Live;
  console.inColor = form == ConsoleForm::Live;
  console.plainAttribute = console.inColor ? kLightGreyOnBlack : info.wAttributes;
  console.origin = COORD{info.srWindow.Left, info.srWindow.Top};
  GetConsoleCursorInfo(output, &console.cursor);
  CONSOLE_CURSOR_INFO hidden = console.cursor;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(output, &hidden);
  ClearWindow(info);
  InterlockedExchange(&drawingLive, 1);
}

void FinishConsole() {
  if (presentation == Presentation::Live) {
    DrawChangedCells();
    InterlockedExchange(&drawingLive, 0);
    SetConsoleTextAttribute(console.output, console.plainAttribute);
    SetConsoleCursorPosition(console.output, BufferCell(CursorRow(), CursorColumn()));
    SetConsoleCursorInfo(console.output, &console.cursor);
  } else if (presentation == Presentation::PlainAtEnd) {
    InterlockedExchange(&printingAtEnd, 0);
    WriteToOutput(console.output, PlainScreenText());
  }
  presentation = Presentation::Nowhere;
}

void FinishConsoleFromSignal() {
  if (InterlockedExchange(&printingAtEnd, 0) != 0) {
    static char text[kLongestPlainScreenText];
    WriteToOutput(GetStdHandle(STD_OUTPUT_HANDLE),
                  std::string_view(text, FormPlainScreenText(text)));
    return;
  }
  if (InterlockedExchange(&drawingLive, 0) == 0) {
    return;
  }
  // Below the drawn rows, so the shell's prompt does not land inside the screen.
  SetConsoleTextAttribute(console.output, console.plainAttribute);
  SetConsoleCursorInfo(console.output, &console.cursor);
  SetConsoleCursorPosition(console.output, BufferCell(kScreenRows, 1));
  DWORD written = 0;
  WriteConsoleW(console.output, L"\r\n", 2, &written, nullptr);
}

namespace {

// All of `bytes` to the handle: "" when the system took them, else its reason.
std::string WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return host::ErrorText(static_cast<int>(GetLastError()));
    }
    if (written == 0) {
      return host::ErrorText(ERROR_WRITE_FAULT);
    }
    bytes.remove_prefix(written);
  }
  return "";
}

}  // namespace

std::string PrintToOutput(std::string_view text) {
  return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), text);
}

void PrintToError(std::string_view text) {
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), text);
}

}  // namespace wendrop::platform
