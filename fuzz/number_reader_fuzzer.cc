// Feeds any bytes to the number reader. Besides the sanitizers' findings, the run stops when
// leading blanks change the value, when a minus sign in front of an unsigned number does more
// than negate it (rounding is symmetric; only the clamp differs), when a plain run of up to
// nine digits does not read as the number it spells, or when the quick step for plain digits
// reads other than the whole way does.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "callers/number_reader.h"
#include "fuzz_support.h"

namespace {

// The value of `text` when it is 1 to 9 decimal digits and nothing else; -1 otherwise.
std::int64_t PlainDigitsValue(std::string_view text) {
  if (text.empty() || text.size() > 9) {
    return -1;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return -1;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

bool StartsUnsigned(std::string_view text) {
  return !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int32_t value = wendrop::callers::ReadNumber(text);
  wendrop::fuzz::Require(wendrop::callers::plain::ReadNumber(text) == value);
  wendrop::fuzz::Require(wendrop::callers::ReadNumber(" \t\n " + std::string(text)) == value);
  const std::int64_t plain = PlainDigitsValue(text);
  wendrop::fuzz::Require(plain < 0 || plain == value);
  if (StartsUnsigned(text)) {
    const std::int32_t negated = wendrop::callers::ReadNumber("-" + std::string(text));
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    wendrop::fuzz::Require(value == kMax ? negated == std::numeric_limits<std::int32_t>::min() ||
                                               negated == -kMax
                                         : negated == -value);
  }
  return 0;
}
