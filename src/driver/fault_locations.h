#pragma once

// The places in the driver that raise a run-time fault, each with its location number, in the
// 100s. The error log shows the number, so a number stays with its place for good and is never
// given to another.

#include <cstdint>

namespace wendrop::driver {

// A failure the run's steps let out as a C++ exception, turned into a fault (run.cc).
inline constexpr std::int32_t kLocationRunOutOfMemory = 101;
inline constexpr std::int32_t kLocationRunOtherException = 102;

}  // namespace wendrop::driver
