/*
 * Moves the running call number up one, down one or not at all, by the kind of log line and, for a
 * log-on, whether it was listed.
 */
#include "callers/numbering.h"

namespace wendrop::callers {

namespace {

// The number wraps by conversion, never by signed overflow.
std::int16_t Plus(std::int16_t callNumber, int step) {
  // The sum is made in int, so 32767 + 1 is 32768 before the cast gives -32768.
  return static_cast<std::int16_t>(callNumber + step);
}

}  // namespace

std::int16_t NextCallNumber(std::int16_t callNumber, LineKind kind, bool listed) {
  switch (kind) {
    case LineKind::CallOpener:
      return Plus(callNumber, 1);
    case LineKind::Ignored:
      return callNumber;
    case LineKind::RejectedLogOn:
      return Plus(callNumber, -1);
    case LineKind::LogOn:
      return listed ? callNumber : Plus(callNumber, -1);
  }
  return callNumber;
}

}  // namespace wendrop::callers
