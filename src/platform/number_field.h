#pragma once

// Numbers as the program prints them: right-aligned fields of a fixed width and the plain
// number items of the line writer.

#include <cstdint>
#include <string>
#include <string_view>

namespace wendrop::platform {

// A field as wide as `pattern` has "#" signs: the number right-aligned in blanks, the minus sign
// taking a place; a number too wide is the whole number behind a "%". A pattern that is empty
// or holds anything but "#" is fault 5.
std::string FormatNumberField(std::string_view pattern, std::int64_t value);

// The width of that field, without forming it. Raises as FormatNumberField does.
std::size_t NumberFieldWidth(std::string_view pattern, std::int64_t value);

// Forms the same field into the `width` bytes from `field`, which must be blanks, where
// `width` is what NumberFieldWidth(pattern, value) gave: the pattern was checked then.
void FormNumberField(std::string_view pattern, std::int64_t value, std::size_t width, char* field);

// A plain number item: a blank or "-", the digits of the magnitude, one blank.
std::string NumberItemText(std::int64_t value);

}  // namespace wendrop::platform
