#include "host/errors.h"

#include <cerrno>
#include <cstring>

#include "fault.h"

namespace wendrop::host {

namespace {

std::int16_t FaultOfErrno(int hostError) {
  switch (hostError) {
    case ENOENT:
      return kFaultFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kFaultPathNotFound;
    case ENAMETOOLONG:
      return kFaultBadFileName;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kFaultPathFileAccessError;
    case EROFS:
      return kFaultPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kFaultDiskFull;
    case EMFILE:
    case ENFILE:
      return kFaultTooManyFiles;
    case ENXIO:
    case ENODEV:
      return kFaultDeviceUnavailable;
    case ENOMEM:
      return kFaultOutOfMemory;
    default:
      return kFaultDeviceIoError;
  }
}

}  // namespace

std::int16_t FaultForError(int hostError) {
  return FaultForError(hostError, FaultOfErrno(hostError));
}

// The program has one thread, so strerror's shared text is its own. (The error category's text
// would do as well, but its virtual call is checked under a sanitizer by reading memory through
// a pipe, which fails when the very fault is too many open files.)
std::string ErrorText(int hostError) {
  return std::strerror(hostError);
}

LockRefusal LockRefusalOf(int hostError) {
  switch (hostError) {
    case EWOULDBLOCK:
    case EINTR:
      return LockRefusal::TryAgain;
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
      return LockRefusal::NoLocks;
    default:
      return LockRefusal::Fault;
  }
}

}  // namespace wendrop::host
