#pragma once

// Numbers as the program prints them: right-aligned fields of a fixed width and the plain
// number items of the line writer.
//
// A field's pattern is one or more "#" signs, one place each. The number stands right-aligned
// in blanks, its minus sign taking a place; a number too wide for the places is the whole
// number behind a "%", so it takes more bytes than the pattern has.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace wendrop::platform {

// The longest number text: "-" and the 19 digits of the most negative int64.
inline constexpr std::size_t kLongestNumber = 20;

// A field measured, ready to be placed.
struct NumberField {
  std::int64_t value = 0;
  std::size_t places = 0;  // the pattern's "#" signs
  std::size_t width = 0;   // the bytes it takes: `places`, or more for a number too wide
};

// Checks the pattern and measures the field. A pattern that is empty or holds anything but "#"
// is fault 5.
NumberField MeasureNumberField(std::string_view pattern, std::int64_t value);

// Forms a field that MeasureNumberField gave into the `field.width` bytes from `to`, which
// must be blanks: the digits, any minus sign and a too-wide number's "%" go over them. It takes
// no memory and no lock, so a signal handler may call it.
void PlaceNumberField(const NumberField& field, char* to);

// "00" to "99", so that a number's digits are placed two at a time: each step waits on the
// division before it, and halving the steps halves the wait.
extern const std::array<char, 200> kDigitPairs;

// PlaceNumberField for a field whose number fits it with no sign, as nearly every number of a
// bulletin's rows does, in line: a table of millions of rows places three in each.
inline void PlaceFittingNumberField(const NumberField& field, char* to) {
  if (field.value < 0 || field.value > 999'999'999 || field.width != field.places) {
    PlaceNumberField(field, to);
    return;
  }
  auto magnitude = static_cast<std::uint32_t>(field.value);
  char* at = to + field.width;
  while (magnitude >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs.data() + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    std::memcpy(at - 2, kDigitPairs.data() + 2 * magnitude, 2);
  } else {
    at[-1] = static_cast<char>('0' + magnitude);
  }
}

// The field as a text: MeasureNumberField, then PlaceNumberField.
std::string FormatNumberField(std::string_view pattern, std::int64_t value);

// A plain number item: a blank or "-", the digits of the magnitude, one blank.
std::string NumberItemText(std::int64_t value);

}  // namespace wendrop::platform
