#pragma once

// The one run-time fault of the program: a DOS-style fault number and the place that raised it.
// Every failing primitive throws it; only the fatal-error handler in src/errors catches it. It
// includes nothing of the program, so that every layer, the host too, raises and names it from
// here, in the program's own namespace.

#include <cstdint>

namespace wendrop {

// The fault numbers, as the error log records them.
inline constexpr std::int16_t kFaultIllegalFunctionCall = 5;  // a count, start or code out of range
inline constexpr std::int16_t kFaultOutOfMemory = 7;
inline constexpr std::int16_t kFaultStringTooLong = 15;  // a text past 32,750 bytes
inline constexpr std::int16_t kFaultBadFileNumber = 52;  // no file open under the number
inline constexpr std::int16_t kFaultFileNotFound = 53;
inline constexpr std::int16_t kFaultBadFileMode = 54;  // the operation does not suit the mode
inline constexpr std::int16_t kFaultFileAlreadyOpen = 55;
inline constexpr std::int16_t kFaultDeviceIoError = 57;
inline constexpr std::int16_t kFaultDiskFull = 61;
inline constexpr std::int16_t kFaultInputPastEnd = 62;
inline constexpr std::int16_t kFaultBadFileName = 64;
inline constexpr std::int16_t kFaultTooManyFiles = 67;
inline constexpr std::int16_t kFaultDeviceUnavailable = 68;
inline constexpr std::int16_t kFaultPermissionDenied = 70;  // write-protected disk
inline constexpr std::int16_t kFaultDiskNotReady = 71;
inline constexpr std::int16_t kFaultDiskMediaError = 72;
inline constexpr std::int16_t kFaultPathFileAccessError = 75;  // read-only file, a directory
inline constexpr std::int16_t kFaultPathNotFound = 76;

// Thrown, never returned. `location` is a number unique to the raising place, in hundreds by
// folder: driver 100s, setup 200s, callers 300s, bulletin 400s, errors 500s, platform and host
// 600s. Each folder names its places in its fault_locations.h.
struct RuntimeFault {
  std::int16_t faultNumber = 0;
  std::int32_t location = 0;
};

[[noreturn]] inline void RaiseFault(std::int16_t faultNumber, std::int32_t location) {
  throw RuntimeFault{faultNumber, location};
}

// Raises fault 5 at `location` unless `inRange`: for a count, start or code out of range.
inline void RequireRange(bool inRange, std::int32_t location) {
  if (!inRange) {
    RaiseFault(kFaultIllegalFunctionCall, location);
  }
}

}  // namespace wendrop
