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
  return !pattern.empty() && pattern.find_first_not_of('#') == std::string_view::npos;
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
  std::string field(pattern.size(), ' ');
  std::copy(start, end, field.end() - static_cast<std::ptrdiff_t>(width));
  return field;
}

std::string NumberItemText(std::int64_t value) {
  std::array<char, kLongestNumber + 1> buffer;
  char* const end = buffer.data() + buffer.size();
  *(end - 1) = ' ';
  return std::string(PutNumber(value, end - 1, ' '), end);
}

}  // namespace wendrop::platform
