#pragma once

// How the calls are numbered: a call opener starts a call and takes the next number, and a
// log-on line that does not make a row gives it back, so the listed calls are numbered without
// gaps. The number is 16-bit and wraps, as the bulletin's numbering always has.

#include <cstdint>

#include "callers/line_parser.h"

namespace wendrop::callers {

// The call number after a line of the kind given: one more after an opener, one less after a
// rejected log-on or a log-on that is not `listed`, else the same. A listed log-on's row takes
// the number as it stands.
std::int16_t NextCallNumber(std::int16_t callNumber, LineKind kind, bool listed);

}  // namespace wendrop::callers
