#include "platform/console_field.h"

#include <optional>
#include <string>

#include "test_support.h"

namespace wendrop::platform {

namespace {

// A field of "####" holding `value` at row 5, column 48, in yellow on blue.
PendingField FieldAt48(std::int64_t value) {
  PendingField pending;
  SetPendingField(pending, 5, 48, MeasureNumberField("####", value), 0x1E);
  return pending;
}

// The characters a pending field shows in columns 45 to 56 of `row`, "." where it shows none.
std::string ShownFrom45(const PendingField& pending, int row) {
  std::string shown;
  for (int column = 45; column <= 56; ++column) {
    const std::optional<ScreenCell> cell = PendingFieldCell(pending, row, column);
    shown += cell ? static_cast<char>(cell->character) : '.';
  }
  return shown;
}

TEST(ConsoleField, ShowsItsCellsAndNoOthers) {
  EXPECT_EQ("...  12.....", ShownFrom45(FieldAt48(12), 5));
  EXPECT_EQ("... -12.....", ShownFrom45(FieldAt48(-12), 5));
  EXPECT_EQ("...%12345...", ShownFrom45(FieldAt48(12345), 5));  // too wide: six cells
  EXPECT_EQ("............", ShownFrom45(FieldAt48(12), 4));
  EXPECT_EQ("............", ShownFrom45(PendingField{}, 5));
  EXPECT_EQ(0x1E, PendingFieldCell(FieldAt48(12), 5, 51)->attribute);
}

// A field read while a signal stopped its writing may join one write's place or value to
// another's width; one that would not fit its row shows nothing.
TEST(ConsoleField, FieldThatDoesNotFitItsRowShowsNothing) {
  PendingField torn = FieldAt48(12345);
  torn.column = 76;  // "%12345" would run to column 81
  for (int column = 1; column <= kScreenColumns; ++column) {
    SCOPED_TRACE(column);
    EXPECT_FALSE(PendingFieldCell(torn, 5, column));
  }
  // A value wider than the width it is shown in: its last digits, and no byte written outside.
  torn = FieldAt48(-1234567890);
  torn.field.width = 4;
  EXPECT_EQ("...7890.....", ShownFrom45(torn, 5));
}

TEST(ConsoleField, FormsIntoItsCellsOnceAndNoLongerPends) {
  ScreenCells cells{};
  PendingField pending = FieldAt48(-5);
  FormPendingField(pending, cells);
  EXPECT_FALSE(pending.pending);
  std::string row;
  for (const ScreenCell& cell : cells[4]) {
    row += static_cast<char>(cell.character);
  }
  EXPECT_EQ(std::string(47, ' ') + "  -5" + std::string(29, ' '), row);
  EXPECT_EQ(0x1E, cells[4][50].attribute);
  EXPECT_EQ(kLightGreyOnBlack, cells[4][51].attribute);
  cells[4][50].character = 'x';
  FormPendingField(pending, cells);  // nothing pends: the cells stay
  EXPECT_EQ('x', cells[4][50].character);
}

TEST(ConsoleField, OnlyAFieldOverTheWholeOfThePendingOneCoversIt) {
  const PendingField pending = FieldAt48(7);  // four cells from column 48 of row 5
  const struct {
    const char* name;
    int row;
    int column;
    std::size_t width;
    bool covers;
  } cases[] = {
      {"the same place and width", 5, 48, 4, true},
      {"wider", 5, 48, 6, true},
      {"narrower", 5, 48, 3, false},
      {"a column on", 5, 49, 4, false},
      {"a column before", 5, 47, 6, false},
      {"another row", 6, 48, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.covers, CoversPendingField(pending, c.row, c.column, c.width));
  }
  EXPECT_TRUE(CoversPendingField(PendingField{}, 1, 1, 1));
}

}  // namespace

}  // namespace wendrop::platform
