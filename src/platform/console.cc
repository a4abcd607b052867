#include "platform/console.h"

#include <array>
#include <chrono>
#include <cstring>

#include "platform/code_page.h"
#include "platform/console_presentation.h"
#include "platform/fault.h"
#include "platform/number_field.h"

namespace wendrop::platform {

namespace {

using ScreenRow = std::array<ScreenCell, kScreenColumns>;
using ScreenCells = std::array<ScreenRow, kScreenRows>;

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

// A number field written but not yet formed into the cells (see WriteScreenNumberField).
struct PendingField {
  bool pending = false;
  int row = 1;
  int column = 1;
  NumberField field;  // covers field.width cells
  unsigned char attribute = kLightGreyOnBlack;
};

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

// Forms the pending field into its cells. The field was placed so that it fits its row.
void FormPendingField() {
  if (!pendingField.pending) {
    return;
  }
  pendingField.pending = false;
  char text[kScreenColumns];
  std::memset(text, ' ', pendingField.field.width);
  PlaceNumberField(pendingField.field, text);
  ScreenCell* cell = &screen.cells[pendingField.row - 1][pendingField.column - 1];
  for (std::size_t at = 0; at < pendingField.field.width; ++at) {
    *cell++ = ScreenCell{static_cast<unsigned char>(text[at]), pendingField.attribute};
  }
}

// The cells as they show, the pending field formed into them. Every step that reads or changes
// the cells takes them from here, so that none sees a field missing or has its bytes covered by
// one formed later. (FormPlainScreenText, which may run in a signal handler, forms the field
// in a copy instead.)
ScreenCells& Cells() {
  FormPendingField();
  return screen.cells;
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
  ScreenCells& cells = Cells();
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
  Cells()[screen.row - 1][screen.column - 1] = ScreenCell{byte, screen.attribute};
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
  pendingField.pending = false;  // cleared with the rest
  Cells().fill(BlankRow());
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
    std::string text(width, ' ');  // wraps: formed at once
    PlaceNumberField(field, text.data());
    WriteScreen(text);
    return;
  }
  // A field written where the pending one stands, as the line count is for every line, takes
  // its place unformed; any other, or a narrower one, which leaves cells of the earlier one
  // showing, has the earlier one formed first.
  if (pendingField.pending &&
      (pendingField.row != screen.row || pendingField.column != screen.column ||
       pendingField.field.width > width)) {
    FormPendingField();
  }
  // Set member by member: assigned as one new struct, it went through the stack in a way that
  // stalled this rewrite, which every line of the log makes.
  pendingField.pending = true;
  pendingField.row = screen.row;
  pendingField.column = screen.column;
  pendingField.field = field;
  pendingField.attribute = screen.attribute;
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

void WaitSeconds(int seconds) {
  if (IsDrawingLive()) {
    DrawNow();
    PauseTicks(TicksOfSeconds(seconds));
  }
}

ScreenCell CellAt(int row, int column) {
  RequireOnScreen(row, column, 644);
  return Cells()[row - 1][column - 1];
}

std::string ScreenRowText(int row) {
  RequireOnScreen(row, 1, 645);
  std::string text;
  for (const ScreenCell& cell : Cells()[row - 1]) {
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

std::size_t FormPlainScreenText(char* to) {
  // The rows as they show, the pending field formed in a copy: the model itself is not
  // changed, since a signal may have stopped it half way through a change.
  unsigned char rows[kScreenRows][kScreenColumns];
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      rows[row][column] = screen.cells[row][column].character;
    }
  }
  const std::size_t width = pendingField.field.width;
  const auto columnsLeft = static_cast<std::size_t>(kScreenColumns - (pendingField.column - 1));
  if (pendingField.pending && width <= columnsLeft) {
    char field[kScreenColumns];
    std::memset(field, ' ', width);
    PlaceNumberField(pendingField.field, field);
    std::memcpy(&rows[pendingField.row - 1][pendingField.column - 1], field, width);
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
