#include "platform/number_field.h"

#include <array>

#include "platform/fault.h"

namespace wendrop::platform {

namespace {

// A sign place and the digits of |value| without leading zeros. The magnitude is taken in
// unsigned arithmetic, where it exists for every int64, the most negative one included.
struct NumberText {
  std::array<char, 24> bytes{};
  std::size_t size = 0;

  std::string_view View() const { return {bytes.data(), size}; }
};

NumberText SignedDigits(std::int64_t value, bool blankForPositive) {
  const auto bits = static_cast<std::uint64_t>(value);
  std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
  std::array<char, 20> reversed{};
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  NumberText text;
  if (value < 0) {
    text.bytes[text.size++] = '-';
  } else if (blankForPositive) {
    text.bytes[text.size++] = ' ';
  }
  while (count > 0) {
    text.bytes[text.size++] = reversed[--count];
  }
  return text;
}

bool IsFieldPattern(std::string_view pattern) {
  return !pattern.empty() && pattern.find_first_not_of('#') == std::string_view::npos;
}

}  // namespace

std::string FormatNumberField(std::string_view pattern, std::int64_t value) {
  if (!IsFieldPattern(pattern)) {
    RaiseFault(kFaultIllegalFunctionCall, 660);
  }
  const NumberText number = SignedDigits(value, false);
  std::string field;
  if (number.size > pattern.size()) {
    field.reserve(number.size + 1);
    field.push_back('%');
  } else {
    field.reserve(pattern.size());
    field.append(pattern.size() - number.size, ' ');
  }
  field.append(number.View());
  return field;
}

std::string NumberItemText(std::int64_t value) {
  std::string item(SignedDigits(value, true).View());
  item.push_back(' ');
  return item;
}

}  // namespace wendrop::platform
