#pragma once

// The places in the error handling that raise a run-time fault, each with its location number,
// in the 500s. The error log shows the number, so a number stays with its place for good and is
// never given to another.

#include <cstdint>

namespace wendrop::errors {

// Memory running out while the fatal-error handler reports a fault (fatal_error.cc).
inline constexpr std::int32_t kLocationHandlerOutOfMemory = 501;

}  // namespace wendrop::errors
