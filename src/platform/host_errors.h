#pragma once

// The one place where the host's error codes become the program's fault numbers, and where a
// refused lock is told from a file system without locks.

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

// What a refused try at the lock of a file to be written means (HostLockForWriting).
enum class LockRefusal {
  TryAgain,  // another run holds the lock, or the try was interrupted
  NoLocks,   // the file system keeps no locks: the file is written without one
  Fault,     // anything else, the fault FaultForHostError gives
};
// Linux, from flock's errno: EWOULDBLOCK and EINTR TryAgain; ENOLCK, EOPNOTSUPP and EINVAL
// NoLocks. Windows, from LockFileEx's GetLastError: lock violation and I/O pending TryAgain; not
// supported and invalid function NoLocks.
LockRefusal LockRefusalOf(int hostError);

}  // namespace wendrop::platform
