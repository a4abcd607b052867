#include "platform/console.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

#include "platform/code_page.h"
#include "platform/fault.h"
#include "platform/number_field.h"

namespace wendrop::platform {

namespace {

using ScreenRow = std::array<ScreenCell, kScreenColumns>;
using ScreenCells = std::array<ScreenRow, kScreenRows>;

constexpr unsigned char kStartAttribute = 0x07;  // light grey on black
constexpr unsigned char kBlinkBit = 0x80;
constexpr unsigned char kBackgroundBits = 0x70;

// The model. `wrapPending` is set once a byte has gone into column 80: the cursor stays there
// and the next byte starts the next row, so a full row ended by EndScreenLine leaves no empty
// row, and a full bottom row does not scroll until more follows.
struct Screen {
  ScreenCells cells{};
  int row = 1;
  int column = 1;
  bool wrapPending = false;
  unsigned char attribute = kStartAttribute;
};

Screen screen;

// A number field written but not yet formed into the cells (see WriteScreenNumberField).
struct PendingField {
  bool pending = false;
  int row = 1;
  int column = 1;
  std::size_t width = 0;         // the cells it covers
  std::size_t patternWidth = 0;  // the number of "#" signs
  std::int64_t value = 0;
  unsigned char attribute = kStartAttribute;
};

PendingField pendingField;

// Forms the pending field into its cells; every step that changes or shows the cells calls
// this first. The field was placed so that it fits its row.
void FormPendingField() {
  if (!pendingField.pending) {
    return;
  }
  pendingField.pending = false;
  const std::string text =
      FormatNumberField(std::string(pendingField.patternWidth, '#'), pendingField.value);
  ScreenCell* cell = &screen.cells[pendingField.row - 1][pendingField.column - 1];
  for (const char byte : text) {
    *cell++ = ScreenCell{static_cast<unsigned char>(byte), pendingField.attribute};
  }
}

void RequireRange(bool ok, std::int32_t location) {
  if (!ok) {
    RaiseFault(kFaultIllegalFunctionCall, location);
  }
}

void RequireOnScreen(int row, int column, std::int32_t location) {
  RequireRange(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns, location);
}

ScreenRow BlankRow() {
  ScreenRow row;
  row.fill(ScreenCell{' ', screen.attribute});
  return row;
}

void ScrollUp() {
  FormPendingField();
  for (int row = 1; row < kScreenRows; ++row) {
    screen.cells[row - 1] = screen.cells[row];
  }
  screen.cells[kScreenRows - 1] = BlankRow();
}

void StartNextRow() {
  screen.column = 1;
  screen.wrapPending = false;
  if (screen.row == kScreenRows) {
    ScrollUp();
  } else {
    ++screen.row;
  }
}

void PutByte(unsigned char byte) {
  if (screen.wrapPending) {
    StartNextRow();
  }
  screen.cells[screen.row - 1][screen.column - 1] = ScreenCell{byte, screen.attribute};
  if (screen.column == kScreenColumns) {
    screen.wrapPending = true;
  } else {
    ++screen.column;
  }
}

// Foreground 16 to 31 is the colour 16 lower, blinking.
int ForegroundBits(int foreground) {
  return (foreground >= 16 ? kBlinkBit : 0) | (foreground & 0x0F);
}

std::string TrimmedRowText(int row) {
  std::string text = ScreenRowText(row);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
    text.pop_back();
  }
  return text;
}

void PresentIfDue();

}  // namespace

void SetColor(int foreground) {
  RequireRange(foreground >= 0 && foreground <= 31, 640);
  screen.attribute =
      static_cast<unsigned char>((screen.attribute & kBackgroundBits) | ForegroundBits(foreground));
}

void SetColor(int foreground, int background) {
  RequireRange(foreground >= 0 && foreground <= 31, 641);
  RequireRange(background >= 0 && background <= 15, 642);
  screen.attribute =
      static_cast<unsigned char>(((background & 7) << 4) | ForegroundBits(foreground));
}

void MoveCursor(int row, int column) {
  RequireOnScreen(row, column, 643);
  screen.row = row;
  screen.column = column;
  screen.wrapPending = false;
}

void ClearScreen() {
  pendingField.pending = false;
  screen.cells.fill(BlankRow());
  MoveCursor(1, 1);
  PresentIfDue();
}

void WriteScreen(std::string_view text) {
  FormPendingField();
  for (const char byte : text) {
    PutByte(static_cast<unsigned char>(byte));
  }
  PresentIfDue();
}

void WriteScreenNumberField(std::string_view pattern, std::int64_t value) {
  const std::size_t width = NumberFieldWidth(pattern, value);
  const auto lastColumn = static_cast<std::size_t>(screen.column) + width - 1;
  if (screen.wrapPending || lastColumn > static_cast<std::size_t>(kScreenColumns)) {
    WriteScreen(FormatNumberField(pattern, value));  // wraps: formed at once
    return;
  }
  // A narrower field leaves cells of the earlier one showing, so that one is formed first.
  if (pendingField.pending &&
      (pendingField.row != screen.row || pendingField.column != screen.column ||
       pendingField.width > width)) {
    FormPendingField();
  }
  pendingField =
      PendingField{true, screen.row, screen.column, width, pattern.size(), value, screen.attribute};
  if (lastColumn == static_cast<std::size_t>(kScreenColumns)) {
    screen.column = kScreenColumns;
    screen.wrapPending = true;
  } else {
    screen.column += static_cast<int>(width);
  }
  PresentIfDue();
}

void EndScreenLine() {
  const bool scrolls = screen.row == kScreenRows;
  StartNextRow();
  if (scrolls) {
    PresentIfDue();
  }
}

ScreenCell CellAt(int row, int column) {
  RequireOnScreen(row, column, 644);
  FormPendingField();
  return screen.cells[row - 1][column - 1];
}

std::string ScreenRowText(int row) {
  RequireOnScreen(row, 1, 645);
  FormPendingField();
  std::string text;
  for (const ScreenCell& cell : screen.cells[row - 1]) {
    text += static_cast<char>(cell.character);
  }
  return text;
}

int CursorRow() {
  return screen.row;
}
int CursorColumn() {
  return screen.column;
}
unsigned char CurrentAttribute() {
  return screen.attribute;
}

std::string PlainScreenText() {
  int lastRow = kScreenRows;
  while (lastRow >= 1 && TrimmedRowText(lastRow).empty()) {
    --lastRow;
  }
  std::string text;
  for (int row = 1; row <= lastRow; ++row) {
    text += Cp437ToUtf8(TrimmedRowText(row)) + "\n";
  }
  return text;
}

void ResetConsole() {
  screen = Screen{};
  pendingField = PendingField{};
}

// The presentation. Live drawing keeps a copy of what the terminal shows and sends only the cells
// that differ, in one write, at most once per kRedrawInterval while the model changes, and at once
// before a beep, a wait and the end. Nothing else writes to standard output while the console is
// live.

namespace {

enum class Presentation { Nowhere, Live, PlainAtEnd };

constexpr auto kRedrawInterval = std::chrono::milliseconds(50);
constexpr double kTicksPerSecond = 18.2065;
constexpr int kBeepTicks = 8;

struct Terminal {
  ScreenCells cells{};
  bool drawn = false;  // false until the first presentation has drawn every cell
  int attribute = -1;  // the colours in force there, -1 when not known
  std::chrono::steady_clock::time_point lastPresented{};
};

Presentation presentation = Presentation::Nowhere;
Terminal terminal;
// Read by the signal handler, so it is the one flag it needs.
volatile std::sig_atomic_t drawingLive = 0;

// A write that fails, such as to a closed pipe, is dropped: the screen must never end the run.
void WriteToOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A PC colour has blue in bit 0 and red in bit 2; a terminal colour has them the other way round.
int AnsiColorOffset(int pcColor) {
  constexpr int kOffsets[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOffsets[pcColor & 7];
}

std::string ColorSequence(unsigned char attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute & kBackgroundBits) >> 4;
  std::string sequence = "\x1b[0;" +
                         std::to_string((foreground >= 8 ? 90 : 30) + AnsiColorOffset(foreground)) +
                         ";" + std::to_string(40 + AnsiColorOffset(background));
  if ((attribute & kBlinkBit) != 0) {
    sequence += ";5";
  }
  return sequence + "m";
}

std::string CursorSequence(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Positions only at the start of a run of changed cells within a row: after column 80 a
// terminal's own wrap would scroll it at the bottom row.
void PresentLive() {
  FormPendingField();
  std::string bytes;
  for (int row = 0; row < kScreenRows; ++row) {
    int nextColumn = -1;  // where the terminal's cursor stands after the last glyph sent
    for (int column = 0; column < kScreenColumns; ++column) {
      const ScreenCell cell = screen.cells[row][column];
      ScreenCell& shown = terminal.cells[row][column];
      if (terminal.drawn && cell.character == shown.character &&
          cell.attribute == shown.attribute) {
        continue;
      }
      if (column != nextColumn) {
        bytes += CursorSequence(row + 1, column + 1);
      }
      if (cell.attribute != terminal.attribute) {
        bytes += ColorSequence(cell.attribute);
        terminal.attribute = cell.attribute;
      }
      bytes += Cp437Glyph(cell.character);
      shown = cell;
      nextColumn = column + 1;
    }
  }
  terminal.drawn = true;
  terminal.lastPresented = std::chrono::steady_clock::now();
  WriteToOutput(bytes);
}

void PresentIfDue() {
  if (presentation != Presentation::Live) {
    return;
  }
  if (std::chrono::steady_clock::now() - terminal.lastPresented >= kRedrawInterval) {
    PresentLive();
  }
}

void SleepTicks(long ticks) {
  std::this_thread::sleep_for(std::chrono::duration<double>(ticks / kTicksPerSecond));
}

}  // namespace

void Beep() {
  if (presentation != Presentation::Live) {
    return;
  }
  PresentLive();
  WriteToOutput("\a");
  SleepTicks(kBeepTicks);
}

void WaitSeconds(int seconds) {
  if (presentation != Presentation::Live) {
    return;
  }
  PresentLive();
  SleepTicks(std::lround(seconds * kTicksPerSecond));
}

void StartConsole() {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that went away must not end the run
  if (isatty(STDOUT_FILENO) == 0) {
    presentation = Presentation::PlainAtEnd;
    return;
  }
  presentation = Presentation::Live;
  terminal = Terminal{};
  drawingLive = 1;
  // Cursor hidden while drawing; the terminal cleared, so no old text stays beside the screen.
  WriteToOutput("\x1b[?25l\x1b[0m\x1b[H\x1b[2J");
}

void FinishConsole() {
  if (presentation == Presentation::Live) {
    PresentLive();
    drawingLive = 0;
    WriteToOutput(CursorSequence(screen.row, screen.column) + "\x1b[0m\x1b[?25h");
  } else if (presentation == Presentation::PlainAtEnd) {
    WriteToOutput(PlainScreenText());
  }
  presentation = Presentation::Nowhere;
}

void RestoreTerminalFromSignal() {
  if (drawingLive == 0) {
    return;
  }
  drawingLive = 0;
  // Below the drawn rows, so the shell's prompt does not land inside the screen.
  static constexpr char kRestore[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
}

}  // namespace wendrop::platform
