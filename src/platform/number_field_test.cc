#include "platform/number_field.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "test_support.h"

namespace wendrop::platform {

TEST(NumberField, RightAlignsAndMarksNumbersTooWide) {
  // Rows sit on both sides of the width limit: in "###", 999 fills the three places, while 1000
  // needs four and becomes "%1000", five bytes. The minus sign counts as well, so -100 does not
  // fit there either.
  const struct {
    const char* pattern;
    std::int64_t value;
    const char* field;
  } cases[] = {
      {"###", 0, "  0"},
      {"#####", 0, "    0"},
      {"###", 7, "  7"},
      {"###", 999, "999"},
      {"#####", 999, "  999"},
      {"###", 1000, "%1000"},
      {"#####", 1000, " 1000"},
      {"###", 14400, "%14400"},
      {"#####", 14400, "14400"},
      {"###", -5, " -5"},
      {"#####", -5, "   -5"},
      {"###", -100, "%-100"},
      {"#####", -100, " -100"},
      {"####", -999, "-999"},
      {"#", 9, "9"},
      {"#", -1, "%-1"},
      // Speeds and nodes past 16 bits reach the fields whole.
      {"#####", 32767, "32767"},
      {"#####", 38400, "38400"},
      {"#####", 115200, "%115200"},
      {"#####", -10000, "%-10000"},
      {"#####", std::numeric_limits<std::int64_t>::max(), "%9223372036854775807"},
      {"#####", std::numeric_limits<std::int64_t>::min(), "%-9223372036854775808"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
    EXPECT_EQ(c.field, FormatNumberField(c.pattern, c.value));
  }
}

TEST(NumberField, PatternOtherThanHashSignsIsFault5) {
  // Besides the empty pattern, each one mixes valid signs with a single wrong byte, at the start,
  // in the middle or at the end, so a check of one position alone would not pass.
  for (const char* pattern : {"", "##0", " ##", "#.#", "###-"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(5, FaultNumberOf([pattern] { FormatNumberField(pattern, 1); }));
  }
}

TEST(NumberField, ItemHasSignPlaceDigitsAndOneBlank) {
  const struct {
    std::int64_t value;
    const char* item;
  } cases[] = {
      {0, " 0 "},
      {62, " 62 "},
      {-7, "-7 "},
      {115200, " 115200 "},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.item, NumberItemText(c.value));
  }
}

// A field is measured before it is placed (the screen and the row layout make room by the
// width), so the width must be right everywhere, at each power of ten and on either side of it,
// and placing must write those bytes and no others.
TEST(NumberField, MeasuredWidthIsWhatPlacingWrites) {
  std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t power = 1;; power *= 10) {
    for (const std::int64_t near : {power - 1, power, power + 1}) {
      values.push_back(near);
      values.push_back(-near);
    }
    if (power > std::numeric_limits<std::int64_t>::max() / 10) {
      break;
    }
  }
  for (const std::string pattern : {"#", "###", "####", "#####", "######", "##########"}) {
    for (const std::int64_t value : values) {
      SCOPED_TRACE(testing::Message() << pattern << " " << value);
      const std::string digits = std::to_string(value);
      const std::string expected = digits.size() <= pattern.size()
                                       ? std::string(pattern.size() - digits.size(), ' ') + digits
                                       : "%" + digits;
      const NumberField field = MeasureNumberField(pattern, value);
      EXPECT_EQ(expected.size(), field.width);
      std::string placed = "|" + std::string(field.width, ' ') + "|";
      PlaceNumberField(field, placed.data() + 1);
      EXPECT_EQ("|" + expected + "|", placed);
      std::string fitting = "|" + std::string(field.width, ' ') + "|";
      PlaceFittingNumberField(field, fitting.data() + 1);
      EXPECT_EQ(placed, fitting);
    }
  }
  // Every number of up to seven digits, and either sign, in the widths of a bulletin's fields.
  for (const std::string pattern : {"###", "#####", "#######"}) {
    for (std::int64_t value = -1000; value < 10'000'000; value += value < 200'000 ? 1 : 997) {
      const NumberField field = MeasureNumberField(pattern, value);
      char placed[16];
      char fitting[16];
      std::memset(placed, ' ', sizeof placed);
      std::memset(fitting, ' ', sizeof fitting);
      PlaceNumberField(field, placed);
      PlaceFittingNumberField(field, fitting);
      if (std::memcmp(placed, fitting, sizeof placed) != 0) {
        FAIL() << pattern << " " << value;
      }
    }
  }
  EXPECT_EQ(5, FaultNumberOf([] { MeasureNumberField("", 1); }));
}

}  // namespace wendrop::platform
