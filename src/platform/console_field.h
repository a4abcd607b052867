#pragma once

// The console model's pending number field. The line count is rewritten in one place for every
// line of a long log, so the model keeps the last field written there unformed, and forms it
// into the cells only when another change would cover or move them. Until then the field shows
// over the cells wherever the screen is read.

#include <array>
#include <cstddef>
#include <optional>

#include "platform/console.h"
#include "platform/number_field.h"

namespace wendrop::platform {

using ScreenRow = std::array<ScreenCell, kScreenColumns>;
using ScreenCells = std::array<ScreenRow, kScreenRows>;

struct PendingField {
  bool pending = false;  // false: no field is pending, and the rest means nothing
  int row = 1;           // the field's first cell; rows and columns count from 1
  int column = 1;
  NumberField field;  // covers field.width cells, all in the row
  unsigned char attribute = kLightGreyOnBlack;
};

// Whether a field of `width` cells written at `row`, `column` covers every cell of the pending
// one, which may then be dropped unformed. True when none is pending.
bool CoversPendingField(const PendingField& pending, int row, int column, std::size_t width);

// Makes `field`, written at `row`, `column` in `attribute`, the pending one.
void SetPendingField(PendingField& pending, int row, int column, const NumberField& field,
                     unsigned char attribute);

// Forms the pending field into `cells`, after which none is pending. Nothing when none is.
void FormPendingField(PendingField& pending, ScreenCells& cells);

// The cell the pending field shows at `row`, `column`, or none where it shows nothing. It only
// reads and is async-signal-safe. A field read while a signal stopped its writing half way may
// mix two fields: where such a one would not fit its row it shows nothing, and its digits never
// go outside the bytes they are formed in.
std::optional<ScreenCell> PendingFieldCell(const PendingField& pending, int row, int column);

}  // namespace wendrop::platform
