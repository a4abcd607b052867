#include "platform/number_field.h"

#include <algorithm>
#include <array>

#include "platform/fault.h"

namespace wendrop::platform {

namespace {

// The longest number text: "-" and the 19 digits of the most negative int64.
constexpr std::size_t kLongestNumber = 20;

// Writes a sign place (when asked) and the digits of |value|, without leading zeros, so that
// they end at `end`; gives where they start. The magnitude is taken in unsigned arithmetic,
// where it exists for every int64, the most negative one included.
char* PutNumber(std::int64_t value, char* end, char positiveSign) {
  const auto bits = static_cast<std::uint64_t>(value);
  std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
  char* at = end;
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    *--at = '-';
  } else if (positiveSign != '\0') {
    *--at = positiveSign;
  }
  return at;
}

bool IsFieldPattern(std::string_view pattern) {
  return !pattern.empty() &&
         std::all_of(pattern.begin(), pattern.end(), [](char c) { return c == '#'; });
}

}  // namespace

std::string FormatNumberField(std::string_view pattern, std::int64_t value) {
  if (!IsFieldPattern(pattern)) {
    RaiseFault(kFaultIllegalFunctionCall, 660);
  }
  std::array<char, kLongestNumber + 1> buffer;
  char* const end = buffer.data() + buffer.size();
  char* start = PutNumber(value, end, '\0');
  const auto width = static_cast<std::size_t>(end - start);
  if (width > pattern.size()) {
    *--start = '%';
    return std::string(start, end);
  }
  // Blanks in front, in place, when the field fits the buffer; a wider pattern pads a string.
  const std::size_t blanks = pattern.size() - width;
  if (blanks <= static_cast<std::size_t>(start - buffer.data())) {
    std::fill(start - blanks, start, ' ');
    return std::string(start - blanks, end);
  }
  std::string field(blanks, ' ');
  field.append(start, end);
  return field;
}

std::size_t NumberFieldWidth(std::string_view pattern, std::int64_t value) {
  if (!IsFieldPattern(pattern)) {
    RaiseFault(kFaultIllegalFunctionCall, 661);
  }
  // The common case, a number that fits, is told by comparing against 10 to the field's width.
  constexpr std::int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  const std::size_t places = pattern.size();
  if (places < std::size(kPowersOfTen) &&
      (value >= 0 ? value < kPowersOfTen[places] : value > -kPowersOfTen[places - 1])) {
    return places;
  }
  const auto bits = static_cast<std::uint64_t>(value);
  std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
  std::size_t width = value < 0 ? 2 : 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++width;
  }
  return width > places ? width + 1 : places;
}

std::string NumberItemText(std::int64_t value) {
  std::array<char, kLongestNumber + 1> buffer;
  char* const end = buffer.data() + buffer.size();
  *(end - 1) = ' ';
  return std::string(PutNumber(value, end - 1, ' '), end);
}

}  // namespace wendrop::platform
