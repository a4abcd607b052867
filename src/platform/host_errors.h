#pragma once

// The one place where the host's error codes become the program's fault numbers.

#include <cstdint>

namespace wendrop::platform {

// errno to fault: ENOENT 53 (callers that know a directory is missing use 76), ENOTDIR 76,
// EACCES, EPERM and EISDIR 75, EROFS 70, ENOSPC, EDQUOT and EFBIG 61, EMFILE and ENFILE 67,
// ENXIO and ENODEV 68, ENOMEM 7, anything else 57.
std::int16_t FaultForHostError(int hostError);

}  // namespace wendrop::platform
