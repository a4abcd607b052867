#include "callers/number_reader.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

#include "platform/text.h"

namespace wendrop::callers {

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Exponents saturate here: no text in memory holds enough digits to bring a number this far
// from the range back into it, and the sums below stay far from 64-bit overflow.
constexpr std::int64_t kExponentLimit = 1'000'000'000'000'000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsExponentLetter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

std::size_t SkipBlanks(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) {
    ++at;
  }
  return at;
}

// Takes an optional "+" or "-" at `at`; true for "-".
bool TakeSign(std::string_view text, std::size_t& at) {
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    return text[at++] == '-';
  }
  return false;
}

std::string_view TakeDigits(std::string_view text, std::size_t& at) {
  const std::size_t from = at;
  while (at < text.size() && IsDigit(text[at])) {
    ++at;
  }
  return text.substr(from, at - from);
}

// The exponent after its letter; a letter without digits is exponent 0.
std::int64_t ReadExponent(std::string_view text, std::size_t at) {
  const bool negative = TakeSign(text, at);
  std::int64_t value = 0;
  for (const char c : TakeDigits(text, at)) {
    value = std::min(kExponentLimit, value * 10 + (c - '0'));
  }
  return negative ? -value : value;
}

// 0.digits x 10^pointAt rounded to a whole number, an exact half to the even one. `digits`
// has no leading or trailing zeros. Magnitudes past 2^31 come back as 2^31: that clamps to
// either end of the range.
std::int64_t RoundMagnitude(std::string_view digits, std::int64_t pointAt) {
  constexpr std::int64_t kBeyond = kInt32Max + 1;
  if (pointAt > 10) {
    return kBeyond;  // at least 10^10
  }
  if (pointAt < 0) {
    return 0;  // below 0.1
  }
  const auto wholeCount = static_cast<std::size_t>(pointAt);
  std::int64_t whole = 0;
  for (std::size_t i = 0; i < wholeCount; ++i) {
    whole = whole * 10 + (i < digits.size() ? digits[i] - '0' : 0);
  }
  const std::string_view rest = wholeCount < digits.size() ? digits.substr(wholeCount) : "";
  // With no trailing zeros, a rest of "5" alone is an exact half and any longer rest that
  // starts with 5 is more than a half.
  const bool roundUp = !rest.empty() && (rest[0] > '5' || (rest[0] == '5' && rest.size() > 1) ||
                                         (rest == "5" && whole % 2 == 1));
  return std::min(kBeyond, roundUp ? whole + 1 : whole);
}

// Reads the digits exactly rather than through a binary fraction, so halves and very long
// texts round as written.
std::int32_t ReadDecimal(std::string_view text, std::size_t at) {
  const bool negative = TakeSign(text, at);
  const std::string_view whole = TakeDigits(text, at);
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') {
    ++at;
    fraction = TakeDigits(text, at);
  }
  if (whole.empty() && fraction.empty()) {
    return 0;
  }
  const std::int64_t exponent =
      at < text.size() && IsExponentLetter(text[at]) ? ReadExponent(text, at + 1) : 0;
  const std::string digits = std::string(whole) + std::string(fraction);
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return 0;
  }
  const std::size_t last = digits.find_last_not_of('0');
  const std::int64_t pointAt =
      static_cast<std::int64_t>(whole.size()) - static_cast<std::int64_t>(first) + exponent;
  const std::int64_t magnitude =
      RoundMagnitude(std::string_view(digits).substr(first, last - first + 1), pointAt);
  return static_cast<std::int32_t>(negative ? std::max(kInt32Min, -magnitude)
                                            : std::min(kInt32Max, magnitude));
}

// The value of a digit in any base up to 16; 16 for a byte that is no digit.
int DigitValue(char c) {
  const int value = platform::HexDigitValue(c);
  return value < 0 ? 16 : value;
}

// The base letter at `at`, just past the "&", taken when there is one; octal without it.
int TakeBase(std::string_view text, std::size_t& at) {
  if (at >= text.size()) {
    return 8;
  }
  switch (text[at]) {
    case 'H':
    case 'h':
      ++at;
      return 16;
    case 'B':
    case 'b':
      ++at;
      return 2;
    case 'O':
    case 'o':
    case 'Q':
    case 'q':
      ++at;
      return 8;
    default:
      return 8;
  }
}

// An "&" number has no sign: its digits are a magnitude, saturated at the top of the range.
std::int32_t ReadBased(std::string_view text, std::size_t at) {
  const int base = TakeBase(text, at);
  std::int64_t value = 0;
  for (; at < text.size() && DigitValue(text[at]) < base; ++at) {
    value = std::min(kInt32Max, value * base + DigitValue(text[at]));
  }
  return static_cast<std::int32_t>(value);
}

// Everything but plain digits: blanks first, an "&" number, a decimal number.
std::int32_t ReadAnyNumber(std::string_view text) {
  const std::size_t at = SkipBlanks(text);
  if (at < text.size() && text[at] == '&') {
    return ReadBased(text, at + 1);
  }
  return ReadDecimal(text, at);
}

}  // namespace

std::int32_t ReadNumber(std::string_view text) {
  // Speeds and nodes are plain digits: up to nine of them, with no point or exponent after
  // them, are their own value. This step is small, so that the parser takes it in line.
  std::size_t end = 0;
  std::int32_t plain = 0;
  while (end < text.size() && end < 9 && IsDigit(text[end])) {
    plain = plain * 10 + (text[end++] - '0');
  }
  if (end > 0 && (end == text.size() ||
                  (!IsDigit(text[end]) && text[end] != '.' && !IsExponentLetter(text[end])))) {
    return plain;
  }
  return ReadAnyNumber(text);
}

namespace plain {

std::int32_t ReadNumber(std::string_view text) {
  return ReadAnyNumber(text);
}

}  // namespace plain

}  // namespace wendrop::callers
