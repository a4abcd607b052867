#include "platform/host_errors.h"

#include <cerrno>
#include <system_error>

#include "platform/fault.h"

namespace wendrop::platform {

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

std::int16_t FaultForHostError(int hostError) {
  return FaultForHostError(hostError, FaultOfErrno(hostError));
}

std::string HostErrorText(int hostError) {
  return std::generic_category().message(hostError);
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

}  // namespace wendrop::platform
