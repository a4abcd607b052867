#include "host/files.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "fault.h"
#include "host/errors.h"
#include "host/lock_wait.h"
#include "host/names.h"

namespace wendrop::host {

namespace {

HANDLE HandleOf(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::int16_t LastFault() {
  return FaultForError(static_cast<int>(GetLastError()));
}

// One call's share of a transfer: ReadFile and WriteFile count in 32 bits.
DWORD ChunkOf(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

DWORD DesiredAccess(Access access) {
  switch (access) {
    case Access::ReadOnly:
      return GENERIC_READ;
    case Access::WriteOnly:
      return GENERIC_WRITE;
    case Access::ReadWrite:
      return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

DWORD Disposition(Create create) {
  return create == Create::No ? OPEN_EXISTING : OPEN_ALWAYS;
}

// The runs that write a file lock one byte far past any end a file can have, so that the lock
// keeps other runs out while the host and the board's other tools still read the text.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

// What DOS called a normal file: no directory, device, hidden or system file, and no link.
bool IsNormalFile(DWORD attributes) {
  constexpr DWORD kNotNormal = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_REPARSE_POINT;
  return (attributes & kNotNormal) == 0;
}

// Which rule refuses a file that is not a normal one.
RefusalCause CauseForNotNormal(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return RefusalCause::Directory;
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return RefusalCause::Device;
  }
  return RefusalCause::HiddenOrSystemFile;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The most a part of a name may hold on Windows file systems. The system itself reports a
// longer one in more than one way, a missing file among them, so it is checked here.
constexpr std::size_t kLongestNamePart = 255;

bool HasPartTooLong(const std::string& hostPath) {
  std::size_t partLength = 0;
  for (const char c : hostPath) {
    partLength = (c == '\\' || c == '/' || c == ':') ? 0 : partLength + 1;
    if (partLength > kLongestNamePart) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Windows takes DOS names as they are: drive letters, backslashes, any case.
std::string PathOf(std::string_view dosName) {
  return std::string(dosName);
}

// Windows walks no name itself, so there is nothing to forget.
void ForgetWalkedDirectories() {}

std::int16_t Open(std::string_view dosName, Access access, Create create, Handle& handle,
                  std::string& hostPath) {
  hostPath = PathOf(dosName);
  if (HasPartTooLong(hostPath)) {
    return kFaultBadFileName;
  }
  const DWORD attributes = GetFileAttributesA(hostPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return RefuseAs(RefusalCause::Directory);
    }
    if (access != Access::ReadOnly && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return RefuseAs(RefusalCause::ReadOnlyFile);
    }
  }
  // Others may read and write the file meanwhile, as DOS's default sharing let them.
  const HANDLE file =
      CreateFileA(hostPath.c_str(), DesiredAccess(access), FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, Disposition(create), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return LastFault();
  }
  // A pipe, a console or a device is no file: it could wait for ever or take the bytes away.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return RefuseAs(RefusalCause::NotADiskFile);
  }
  handle = reinterpret_cast<Handle>(file);
  return 0;
}

int TryLockForWriting(Handle handle) {
  OVERLAPPED place{};
  place.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(HandleOf(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &place)
             ? 0
             : static_cast<int>(GetLastError());
}

void PauseForLock(int milliseconds) {
  Sleep(static_cast<DWORD>(milliseconds));
}

std::int16_t Cut(Handle handle, std::int64_t length) {
  if (const auto fault = Seek(handle, length); fault != 0) {
    return fault;
  }
  return SetEndOfFile(HandleOf(handle)) ? 0 : LastFault();
}

std::int16_t Close(Handle handle) {
  // The lock goes first: Windows may release it some time after the handle is closed.
  OVERLAPPED place{};
  place.OffsetHigh = kLockOffsetHigh;
  UnlockFileEx(HandleOf(handle), 0, 1, 0, &place);
  return CloseHandle(HandleOf(handle)) ? 0 : LastFault();
}

std::int16_t Read(Handle handle, char* buffer, std::size_t size, std::size_t& got) {
  DWORD count = 0;
  if (!ReadFile(HandleOf(handle), buffer, ChunkOf(size), &count, nullptr)) {
    return LastFault();
  }
  got = count;
  return 0;
}

std::int16_t Write(Handle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(HandleOf(handle), bytes, ChunkOf(size), &put, nullptr)) {
      return LastFault();
    }
    if (put == 0) {
      return kFaultDiskFull;
    }
    bytes += put;
    size -= put;
  }
  return 0;
}

namespace {
SRWLOCK filesTurn = SRWLOCK_INIT;
}  // namespace

void HoldFilesForHandOver() {
  AcquireSRWLockExclusive(&filesTurn);
}

void ReleaseFilesForHandOver() {
  ReleaseSRWLockExclusive(&filesTurn);
}

void WriteFromSignal(Handle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(HandleOf(handle), bytes, ChunkOf(size), &put, nullptr) || put == 0) {
      return;
    }
    bytes += put;
    size -= put;
  }
}

std::int16_t Seek(Handle handle, std::int64_t position) {
  LARGE_INTEGER distance{};
  distance.QuadPart = position;
  return SetFilePointerEx(HandleOf(handle), distance, nullptr, FILE_BEGIN) ? 0 : LastFault();
}

std::int16_t Size(Handle handle, std::int64_t& size) {
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(HandleOf(handle), &length)) {
    return LastFault();
  }
  size = length.QuadPart;
  return 0;
}

std::int16_t Identify(Handle handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(HandleOf(handle), &info)) {
    return LastFault();
  }
  identity = IdentityOf(info);
  return 0;
}

// Windows runs every user's files alike: no owner or second name is refused.
std::int16_t ForeignToAdministrator(Handle, bool& foreign, FileOwner&) {
  foreign = false;
  return 0;
}

std::int16_t LinkedHardUnderAdministrator(Handle, bool& linked) {
  linked = false;
  return 0;
}

// The name is opened as itself, a link too, and the file is deleted through that handle, so
// that what is checked and what goes are one file.
std::int16_t Remove(std::string_view dosName, const FileIdentity& measured, std::string& hostPath) {
  hostPath = PathOf(dosName);
  if (HasPartTooLong(hostPath)) {
    return kFaultBadFileName;
  }
  const HANDLE file =
      CreateFileA(hostPath.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return LastFault();
  }
  BY_HANDLE_FILE_INFORMATION info{};
  std::int16_t fault = 0;
  if (!GetFileInformationByHandle(file, &info)) {
    fault = LastFault();
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
             (IsNormalFile(info.dwFileAttributes) && IdentityOf(info) != measured)) {
    fault = 0;  // not the file that was measured, whatever it names
  } else if (!IsNormalFile(info.dwFileAttributes)) {
    fault = RefuseAs(CauseForNotNormal(info.dwFileAttributes));
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    fault = RefuseAs(RefusalCause::ReadOnlyFile);
  } else {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
      fault = LastFault();
    }
  }
  CloseHandle(file);
  return fault;
}

}  // namespace wendrop::host
