#pragma once

// Reads the number at the start of a text, as the host's own tools write numbers.

#include <cstdint>
#include <string_view>

namespace wendrop::callers {

// Skips leading blanks, tabs and line feeds, then reads a decimal number (sign, digits,
// decimal point, exponent with E, e, D or d) up to the first byte that does not fit, or after an
// "&" a whole number in base 16 (&H), 2 (&B) or 8 (&O, &Q, or "&" alone). Rounds to the nearest
// whole number, a half to the even neighbour, and clamps to the 32-bit range. No number: 0.
// Plain digits, as speeds and nodes are, are read at once as they are found; any other text goes
// the whole way.
std::int32_t ReadNumber(std::string_view text);

namespace plain {

// The whole way for every text: what ReadNumber's quick step for plain digits is held to.
std::int32_t ReadNumber(std::string_view text);

}  // namespace plain

}  // namespace wendrop::callers
