#include "host/errors.h"

#include <windows.h>

#include <string>

#include "fault.h"

namespace wendrop::host {

namespace {

std::int16_t FaultOfErrorCode(int hostError) {
  switch (static_cast<DWORD>(hostError)) {
    case ERROR_FILE_NOT_FOUND:
      return kFaultFileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return kFaultPathNotFound;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
      return kFaultBadFileName;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kFaultPathFileAccessError;
    case ERROR_WRITE_PROTECT:
      return kFaultPermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kFaultDiskFull;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kFaultTooManyFiles;
    case ERROR_NOT_READY:
      return kFaultDiskNotReady;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
      return kFaultDiskMediaError;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
      return kFaultDeviceUnavailable;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kFaultOutOfMemory;
    default:
      return kFaultDeviceIoError;
  }
}

}  // namespace

// The table's answer goes in as the second argument of the two-argument FaultForError, which has
// the last word.
std::int16_t FaultForError(int hostError) {
  return FaultForError(hostError, FaultOfErrorCode(hostError));
}

std::string ErrorText(int hostError) {
  char* message = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `message`, hence
  // the cast of a pointer to a pointer. IGNORE_INSERTS leaves placeholders such as %1 unfilled, as
  // no arguments are passed.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hostError), 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text = length > 0 ? std::string(message, length) : std::string();
  // Freed only after the copy into `text`; after a failed call the pointer is still null, which
  // LocalFree accepts.
  LocalFree(message);
  // The system ends its messages with a full stop and a line end; in a line of our own they
  // stand before a bracket.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "system error " + std::to_string(hostError) : text;
}

LockRefusal LockRefusalOf(int hostError) {
  switch (static_cast<DWORD>(hostError)) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
    case ERROR_IO_PENDING:
      return LockRefusal::TryAgain;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return LockRefusal::NoLocks;
    default:
      return LockRefusal::Fault;
  }
}

}  // namespace wendrop::host
