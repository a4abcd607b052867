#include "platform/number_field.h"

#include <array>
#include <cstring>

#include "fault.h"
#include "platform/fault_locations.h"

namespace wendrop::platform {

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
    pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

namespace {

// |value|, in unsigned arithmetic, where it exists for every int64, the most negative included.
std::uint64_t Magnitude(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return value < 0 ? 0 - bits : bits;
}

// Writes a sign place (when `positiveSign` is not NUL) and the digits of |value|, without
// leading zeros, so that they end at `end`; gives where they start.
char* PutNumber(std::int64_t value, char* end, char positiveSign) {
  std::uint64_t magnitude = Magnitude(value);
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

std::size_t LongFieldPlaces(std::string_view pattern) {
  const bool allSigns = pattern.find_first_not_of('#') == std::string_view::npos;
  RequireRange(!pattern.empty() && allSigns, kLocationNumberFieldPattern);
  return pattern.size();
}

// The places of a field: its "#" signs. A short pattern, as the program's own are, is told in a
// few steps; the rest go the long way, with the check that raises the fault.
std::size_t FieldPlaces(std::string_view pattern) {
  return IsShortFieldPattern(pattern) ? pattern.size() : LongFieldPlaces(pattern);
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
  const std::uint64_t magnitude = Magnitude(value);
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

}  // namespace

NumberField MeasureNumberField(std::string_view pattern, std::int64_t value) {
  const std::size_t places = FieldPlaces(pattern);
  return NumberField{value, places, FieldWidth(places, value)};
}

void PlaceNumberField(const NumberField& field, char* to) {
  PutNumber(field.value, to + field.width, '\0');
  if (field.width > field.places) {
    to[0] = '%';  // the number fills the rest
  }
}

std::string FormatNumberField(std::string_view pattern, std::int64_t value) {
  const NumberField field = MeasureNumberField(pattern, value);
  std::string text(field.width, ' ');
  PlaceNumberField(field, text.data());
  return text;
}

std::string NumberItemText(std::int64_t value) {
  std::array<char, kLongestNumber + 1> buffer;
  char* const end = buffer.data() + buffer.size();
  *(end - 1) = ' ';
  return std::string(PutNumber(value, end - 1, ' '), end);
}

}  // namespace wendrop::platform
