#include "platform/console_field.h"

#include <cstring>

namespace wendrop::platform {

namespace {

// A field's characters, formed behind room for the longest number: the digits of a field whose
// value and width come from two different writes still end within these bytes.
struct FieldText {
  char bytes[kLongestNumber + kScreenColumns];
  char* text() { return bytes + kLongestNumber; }
};

// Forms the field's `field.width` characters; the width is at most kScreenColumns.
void FormField(const PendingField& pending, FieldText& formed) {
  std::memset(formed.text(), ' ', pending.field.width);
  PlaceNumberField(pending.field, formed.text());
}

// Whether the field lies within its row, as every field written whole does.
bool FitsItsRow(const PendingField& pending) {
  return pending.row >= 1 && pending.row <= kScreenRows && pending.column >= 1 &&
         pending.column <= kScreenColumns &&
         pending.field.width <= static_cast<std::size_t>(kScreenColumns - pending.column + 1);
}

}  // namespace

bool CoversPendingField(const PendingField& pending, int row, int column, std::size_t width) {
  return !pending.pending ||
         (pending.row == row && pending.column == column && pending.field.width <= width);
}

// Field by field: every line of the log sets it, and this form measures faster than assigning
// a new struct.
void SetPendingField(PendingField& pending, int row, int column, const NumberField& field,
                     unsigned char attribute) {
  pending.pending = true;
  pending.row = row;
  pending.column = column;
  pending.field = field;
  pending.attribute = attribute;
}

void FormPendingField(PendingField& pending, ScreenCells& cells) {
  if (!pending.pending) {
    return;
  }
  pending.pending = false;
  FieldText formed;
  FormField(pending, formed);
  ScreenCell* cell = &cells[pending.row - 1][pending.column - 1];
  for (std::size_t at = 0; at < pending.field.width; ++at) {
    *cell++ = ScreenCell{static_cast<unsigned char>(formed.text()[at]), pending.attribute};
  }
}

std::optional<ScreenCell> PendingFieldCell(const PendingField& pending, int row, int column) {
  const PendingField field = pending;  // one reading, which the checks and the forming share
  if (!field.pending || row != field.row || column < field.column || !FitsItsRow(field)) {
    return std::nullopt;
  }
  const auto offset = static_cast<std::size_t>(column - field.column);
  if (offset >= field.field.width) {
    return std::nullopt;
  }
  FieldText formed;
  FormField(field, formed);
  return ScreenCell{static_cast<unsigned char>(formed.text()[offset]), field.attribute};
}

}  // namespace wendrop::platform
