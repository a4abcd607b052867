#include "platform/number_field.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/fault.h"

namespace wendrop::platform {

namespace {

// The longest number text: "-" and the 19 digits of the most negative int64.
constexpr std::size_t kLongestNumber = 20;

// Writes a sign place (when asked) and the digits of |value|, without leading zeros, so that
// they end at `end`; gives where they start. The magnitude is taken in unsigned arithmetic,
// where it exists for every int64, the most negative one included.
// "00" to "99", so that a number's digits are placed two at a time: each step waits on the
// division before it, and halving the steps halves the wait.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
    pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

char* PutNumber(std::int64_t value, char* end, char positiveSign) {
  const auto bits = static_cast<std::uint64_t>(value);
  std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
  char* at = end;
  while (magnitude >= 100) {
    const std::uint64_t pair = magnitude % 100;
    magnitude /= 100;
    at -= 2;
    std::memcpy(at, kDigitPairs.data() + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    at -= 2;
    std::memcpy(at, kDigitPairs.data() + 2 * magnitude, 2);
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  if (value < 0) {
    *--at = '-';
  } else if (positiveSign != '\0') {
    *--at = positiveSign;
  }
  return at;
}

// Whether every byte of a pattern of 1 to 8 bytes is "#", told from two overlapping loads that
// cover it, as the program's own patterns are.
bool IsShortFieldPattern(std::string_view pattern) {
  const char* bytes = pattern.data();
  const std::size_t size = pattern.size();
  if (size >= 4 && size <= 8) {
    constexpr std::uint32_t kFourSigns = 0x23232323;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + size - 4, 4);
    return first == kFourSigns && last == kFourSigns;
  }
  return size >= 1 && size <= 3 && bytes[0] == '#' && bytes[size / 2] == '#' &&
         bytes[size - 1] == '#';
}

std::size_t LongFieldPlaces(std::string_view pattern, std::int32_t location) {
  for (const char c : pattern) {
    if (c != '#') {
      RaiseFault(kFaultIllegalFunctionCall, location);
    }
  }
  if (pattern.empty()) {
    RaiseFault(kFaultIllegalFunctionCall, location);
  }
  return pattern.size();
}

// The places of a field: its "#" signs. A short pattern is told in a few steps, small enough to
// be taken in line where a row's fields are formed; the rest go the long way.
std::size_t FieldPlaces(std::string_view pattern, std::int32_t location) {
  return IsShortFieldPattern(pattern) ? pattern.size() : LongFieldPlaces(pattern, location);
}

// 10 to the powers 0 to 18, against which a magnitude's digits are counted without division.
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
  std::array<std::uint64_t, 19> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

std::size_t FieldWidth(std::size_t places, std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
  const std::size_t digitPlaces = value < 0 ? places - 1 : places;  // the minus sign takes one
  // The common case, a number that fits, is told by one comparison with 10 to the field's width;
  // 19 places take any number.
  if (digitPlaces >= kPowersOfTen.size() || magnitude < kPowersOfTen[digitPlaces]) {
    return places;
  }
  // Too wide: the digits are more than the places left for them, and "%" goes in front.
  std::size_t digits = digitPlaces + 1;
  while (digits < kPowersOfTen.size() && magnitude >= kPowersOfTen[digits]) {
    ++digits;
  }
  return (value < 0 ? 1 : 0) + digits + 1;
}

// Forms the field into the `width` bytes from `field`, which are blanks already: the digits
// and any sign go in on the right, and a too-wide number's "%" in front.
void PlaceField(std::size_t places, std::int64_t value, std::size_t width, char* field) {
  PutNumber(value, field + width, '\0');
  if (width > places) {
    field[0] = '%';  // the digits fill the rest
  }
}

}  // namespace

std::string FormatNumberField(std::string_view pattern, std::int64_t value) {
  const std::size_t places = FieldPlaces(pattern, 660);
  const std::size_t width = FieldWidth(places, value);
  std::string field(width, ' ');
  PlaceField(places, value, width, field.data());
  return field;
}

std::size_t NumberFieldWidth(std::string_view pattern, std::int64_t value) {
  return FieldWidth(FieldPlaces(pattern, 661), value);
}

void FormNumberField(std::string_view pattern, std::int64_t value, std::size_t width, char* field) {
  PlaceField(pattern.size(), value, width, field);
}

std::string NumberItemText(std::int64_t value) {
  std::array<char, kLongestNumber + 1> buffer;
  char* const end = buffer.data() + buffer.size();
  *(end - 1) = ' ';
  return std::string(PutNumber(value, end - 1, ' '), end);
}

}  // namespace wendrop::platform
