#pragma once

// The places in the host layer that raise a run-time fault, each with its location number. The
// error log shows the number, so a number stays with its place for good and is never given to
// another; the host's share the 600s with the platform's (platform/fault_locations.h).

#include <cstdint>

namespace wendrop::host {

// A DOS drive letter with no host directory given for it (posix/names.cc).
inline constexpr std::int32_t kLocationUnmappedDrive = 611;

}  // namespace wendrop::host
