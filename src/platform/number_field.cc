#include "platform/number_field.h"

#include "platform/fault.h"

namespace wendrop::platform {

namespace {

// The digits of |value| without leading zeros. The magnitude is taken in unsigned arithmetic,
// where it exists for every int64, the most negative one included.
std::string MagnitudeDigits(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return std::to_string(value < 0 ? 0 - bits : bits);
}

bool IsFieldPattern(std::string_view pattern) {
  return !pattern.empty() && pattern.find_first_not_of('#') == std::string_view::npos;
}

}  // namespace

std::string FormatNumberField(std::string_view pattern, std::int64_t value) {
  if (!IsFieldPattern(pattern)) {
    RaiseFault(kFaultIllegalFunctionCall, 660);
  }
  const std::string numberText = (value < 0 ? "-" : "") + MagnitudeDigits(value);
  if (numberText.size() > pattern.size()) {
    return "%" + numberText;
  }
  return std::string(pattern.size() - numberText.size(), ' ') + numberText;
}

std::string NumberItemText(std::int64_t value) {
  return (value < 0 ? "-" : " ") + MagnitudeDigits(value) + " ";
}

}  // namespace wendrop::platform
