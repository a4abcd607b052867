#pragma once

// The one place where the host's error codes become the program's fault numbers.

#include <cstdint>

namespace wendrop::platform {

// The host's error code as a fault number; anything not named here is 57.
// Linux, from errno: ENOENT 53 (callers that know a directory is missing use 76), ENOTDIR 76,
// EACCES, EPERM and EISDIR 75, EROFS 70, ENOSPC, EDQUOT and EFBIG 61, EMFILE and ENFILE 67,
// ENXIO and ENODEV 68, ENOMEM 7.
// Windows, from GetLastError: file not found 53, path not found 76, access denied, sharing and
// lock violations 75, write-protected 70, disk full 61, too many open files 67, drive not ready
// 71, CRC and sector errors 72, invalid drive, bad network path and missing device 68, out of
// memory 7.
std::int16_t FaultForHostError(int hostError);

}  // namespace wendrop::platform
