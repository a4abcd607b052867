#include "platform/console.h"

#include <array>
#include <chrono>
#include <cstring>
#include <optional>

#include "fault.h"
#include "platform/code_page.h"
#include "platform/console_field.h"
#include "platform/console_presentation.h"
#include "platform/fault_locations.h"
#include "platform/number_field.h"

namespace wendrop::platform {

namespace {

// The model. `wrapPending` is set once a byte has gone into column 80: the cursor stays there
// and the next byte starts the next row, so a full row ended by EndScreenLine leaves no empty
// row, and a full bottom row does not scroll until more follows.
struct Screen {
  ScreenCells cells{};
  int row = 1;
  int column = 1;
  bool wrapPending = false;
  unsigned char attribute = kLightGreyOnBlack;
};

Screen screen;

// The number field last written, while it is not yet formed into the cells.
PendingField pendingField;

// When the live drawing was last brought up to date with the model.
std::chrono::steady_clock::time_point lastDrawn{};

void DrawNow() {
  DrawChangedCells();
  lastDrawn = std::chrono::steady_clock::now();
}

// Called after each change that may show: the changed cells are drawn when drawing live and the
// last drawing is older than kRedrawInterval.
void PresentIfDue() {
  if (IsDrawingLive() && std::chrono::steady_clock::now() - lastDrawn >= kRedrawInterval) {
    DrawNow();
  }
}

// A field rewritten for every line of a long log would ask the clock whether a drawing is due
// millions of times; only every kFieldsPerDrawingCheck-th rewrite asks, which is still many
// times within a redraw interval. Any other change, and the end of the run, asks at once.
constexpr int kFieldsPerDrawingCheck = 256;
int fieldsSinceDrawingCheck = 0;

void AskWhetherDrawingIsDue() {
  if (++fieldsSinceDrawingCheck >= kFieldsPerDrawingCheck) {
    fieldsSinceDrawingCheck = 0;
    PresentIfDue();
  }
}

// The cells for a step that changes them, the pending field formed into them first, so that
// the change neither loses the field nor has its cells covered by it later.
ScreenCells& CellsToChange() {
  FormPendingField(pendingField, screen.cells);
  return screen.cells;
}

// A cell as it shows: the pending field's where it covers the cell. It only reads the model, so
// a signal handler may call it.
ScreenCell ShownCell(int row, int column) {
  if (const std::optional<ScreenCell> cell = PendingFieldCell(pendingField, row, column)) {
    return *cell;
  }
  return screen.cells[row - 1][column - 1];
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
  ScreenCells& cells = CellsToChange();
  for (int row = 1; row < kScreenRows; ++row) {
    cells[row - 1] = cells[row];
  }
  cells[kScreenRows - 1] = BlankRow();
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
  CellsToChange()[screen.row - 1][screen.column - 1] = ScreenCell{byte, screen.attribute};
  if (screen.column == kScreenColumns) {
    screen.wrapPending = true;
  } else {
    ++screen.column;
  }
}

// Foreground 16 to 31 is the colour 16 lower, blinking.
int ForegroundBits(int foreground) {
  return (foreground >= kBlinking ? kBlinkBit : 0) | (foreground & kForegroundBits);
}

}  // namespace

void SetColor(int foreground) {
  RequireRange(foreground >= 0 && foreground <= 31, kLocationSetColorForeground);
  screen.attribute =
      static_cast<unsigned char>((screen.attribute & kBackgroundBits) | ForegroundBits(foreground));
}

void SetColor(int foreground, int background) {
  RequireRange(foreground >= 0 && foreground <= 31, kLocationSetColorsForeground);
  RequireRange(background >= 0 && background <= 15, kLocationSetColorsBackground);
  screen.attribute =
      static_cast<unsigned char>(((background & 7) << 4) | ForegroundBits(foreground));
}

void MoveCursor(int row, int column) {
  RequireOnScreen(row, column, kLocationMoveCursorPlace);
  screen.row = row;
  screen.column = column;
  screen.wrapPending = false;
}

void ClearScreen() {
  pendingField.pending = false;  // cleared with the rest
  screen.cells.fill(BlankRow());
  MoveCursor(1, 1);
  PresentIfDue();
}

void WriteScreen(std::string_view text) {
  for (const char byte : text) {
    PutByte(static_cast<unsigned char>(byte));
  }
  PresentIfDue();
}

void WriteScreenNumberField(std::string_view pattern, std::int64_t value) {
  const NumberField field = MeasureNumberField(pattern, value);
  const std::size_t width = field.width;
  const auto lastColumn = static_cast<std::size_t>(screen.column) + width - 1;
  if (screen.wrapPending || lastColumn > static_cast<std::size_t>(kScreenColumns)) {
    WriteScreen(FormatNumberField(pattern, value));  // wraps: formed at once
    return;
  }
  // A field written over the whole of the pending one, as the line count is for every line,
  // takes its place unformed; any other has the pending one formed first.
  if (!CoversPendingField(pendingField, screen.row, screen.column, width)) {
    FormPendingField(pendingField, screen.cells);
  }
  SetPendingField(pendingField, screen.row, screen.column, field, screen.attribute);
  if (lastColumn == static_cast<std::size_t>(kScreenColumns)) {
    screen.column = kScreenColumns;
    screen.wrapPending = true;
  } else {
    screen.column += static_cast<int>(width);
  }
  AskWhetherDrawingIsDue();
}

void EndScreenLine() {
  const bool scrolls = screen.row == kScreenRows;
  StartNextRow();
  if (scrolls) {
    PresentIfDue();
  }
}

void Beep() {
  if (IsDrawingLive()) {
    DrawNow();
    SoundTone();
  }
}

void BringScreenUpToDate() {
  if (IsDrawingLive()) {
    DrawNow();
  }
}

void WaitSeconds(int seconds) {
  if (IsDrawingLive()) {
    DrawNow();
    PauseTicks(TicksOfSeconds(seconds));
  }
}

ScreenCell CellAt(int row, int column) {
  RequireOnScreen(row, column, kLocationCellAtPlace);
  return ShownCell(row, column);
}

std::string ScreenRowText(int row) {
  RequireOnScreen(row, 1, kLocationScreenRowTextRow);
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(ShownCell(row, column).character);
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

std::size_t FormPlainScreenText(char* to) {
  // The rows as they show, read without changing the model, since a signal may have stopped it
  // half way through a change.
  unsigned char rows[kScreenRows][kScreenColumns];
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      rows[row][column] = ShownCell(row + 1, column + 1).character;
    }
  }
  // Trailing blanks dropped, and the blank rows after the last one that shows anything.
  std::size_t lengths[kScreenRows];
  int lastRow = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    std::size_t length = kScreenColumns;
    while (length > 0 && (rows[row][length - 1] == ' ' || rows[row][length - 1] == '\0')) {
      --length;
    }
    lengths[row] = length;
    if (length > 0) {
      lastRow = row + 1;
    }
  }
  char* at = to;
  for (int row = 0; row < lastRow; ++row) {
    for (std::size_t column = 0; column < lengths[row]; ++column) {
      const std::string_view glyph = Cp437Glyph(rows[row][column]);
      std::memcpy(at, glyph.data(), glyph.size());
      at += glyph.size();
    }
    *at++ = '\n';
  }
  return static_cast<std::size_t>(at - to);
}

std::string PlainScreenText() {
  std::string text(kLongestPlainScreenText, '\0');
  text.resize(FormPlainScreenText(text.data()));
  return text;
}

void ResetConsole() {
  screen = Screen{};
  pendingField = PendingField{};
}

}  // namespace wendrop::platform
