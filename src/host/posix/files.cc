#include "host/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fault.h"
#include "host/errors.h"
#include "host/lock_wait.h"
#include "host/posix/names.h"
#include "host/posix/retry_after_signal.h"

namespace wendrop::host {

namespace {

// Which rule refuses what is not a regular file.
RefusalCause CauseForNotAFile(mode_t mode) {
  if (S_ISDIR(mode)) {
    return RefusalCause::Directory;
  }
  if (S_ISFIFO(mode)) {
    return RefusalCause::Pipe;
  }
  if (S_ISSOCK(mode)) {
    return RefusalCause::Socket;
  }
  return RefusalCause::Device;
}

// What the place's last part names now, followed as the open follows it.
bool LookAtPlace(const Place& place, struct stat& info) {
  return fstatat(place.directory, place.name.c_str(), &info,
                 place.guardsLinks ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

// A refused open. A pipe without a reader and a socket answer a non-blocking open this way:
// neither is a file. Under the administrator, a link where the walk found none has taken the
// file's place since. A file that was not there could not be created; a refusal of permission
// for one that was is told with its owner, whose it is being what the sysop changes.
std::int16_t FaultForOpen(int hostError, const Place& place, Create create) {
  struct stat info {};
  if (hostError == ENXIO) {
    return RefuseAs(LookAtPlace(place, info) ? CauseForNotAFile(info.st_mode)
                                             : RefusalCause::Device);
  }
  if (hostError == ELOOP && place.guardsLinks) {
    return RefuseAs(RefusalCause::LinkInPlace);
  }
  const auto fault = FaultForError(hostError);
  if (!place.exists && create != Create::No) {
    LastRefusal().absent = true;
  } else if ((hostError == EACCES || hostError == EPERM) && place.exists &&
             LookAtPlace(place, info)) {
    LastRefusal().owner = OwnerOf(info);
  }
  return fault;
}

// No write bit means read-only even for root: that is what the DOS attribute promised the
// board's tools.
bool HasReadOnlyAttribute(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// What a run as root takes orders from: a file of root's that nobody else may change.
bool IsAdministratorsOwn(const struct stat& info) {
  return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The file each descriptor that Open gave is open on, from the look Open took at it: a
// descriptor's file stays the one it was opened on until it is closed, so Identify asks the host
// only for another descriptor. The run holds a handful of files at once, and only the run's own
// thread opens, closes and identifies them.
struct OpenedFile {
  int descriptor = -1;
  FileIdentity identity;
};
std::vector<OpenedFile> openedFiles;

void Forget(int descriptor) {
  std::erase_if(openedFiles,
                [descriptor](const OpenedFile& file) { return file.descriptor == descriptor; });
}

int OpenFlags(Access access, Create create, const Place& place) {
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a pipe must not hold the open up
  switch (access) {
    case Access::ReadOnly:
      flags |= O_RDONLY;
      break;
    case Access::WriteOnly:
      flags |= O_WRONLY;
      break;
    case Access::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  // The walk has followed the administrator's links already; the file itself is no link.
  if (place.guardsLinks) {
    flags |= O_NOFOLLOW;
  }
  // An absent file is created only when asked, so that a dangling link that is refused is never
  // written through.
  if (create != Create::No) {
    flags |= O_CREAT;
  }
  return flags;
}

}  // namespace

std::string PathOf(std::string_view dosName) {
  return ResolvePath(dosName);
}

namespace {

std::int16_t OpenOnce(std::string_view dosName, Access access, Create create, Handle& handle,
                      std::string& hostPath) {
  Place place;
  const auto walkFault = WalkToPlace(dosName, LastLink::Followed, place);
  hostPath = HostPathOf(place);
  if (walkFault != 0) {
    return walkFault;
  }
  const int flags = OpenFlags(access, create, place);
  const mode_t mode = create == Create::IfAbsentForOwner ? 0644 : 0666;  // less the umask
  const int descriptor = RetryAfterSignal(
      -1, [&] { return openat(place.directory, place.name.c_str(), flags, mode); });
  if (descriptor < 0) {
    return FaultForOpen(errno, place, create);
  }
  struct stat info {};
  std::int16_t fault = 0;
  if (fstat(descriptor, &info) != 0) {
    fault = FaultForError(errno);
  } else if (!S_ISREG(info.st_mode)) {
    fault = RefuseAs(CauseForNotAFile(info.st_mode));
  } else if (place.exists && access != Access::ReadOnly && HasReadOnlyAttribute(info)) {
    fault = RefuseAs(RefusalCause::ReadOnlyFile);
  }
  if (fault != 0) {
    close(descriptor);
    return fault;
  }
  // Of the status flags the open set, O_NONBLOCK is the one that F_SETFL changes.
  fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  Forget(descriptor);
  openedFiles.push_back({descriptor, IdentityOf(info)});
  handle = descriptor;
  return 0;
}

}  // namespace

// The walk table's descriptors are no reason to run out: the open is made again without them.
std::int16_t Open(std::string_view dosName, Access access, Create create, Handle& handle,
                  std::string& hostPath) {
  const auto fault = OpenOnce(dosName, access, create, handle, hostPath);
  if (fault != kFaultTooManyFiles || !GiveUpWalkedDirectories()) {
    return fault;
  }
  TakeRefusal();
  return OpenOnce(dosName, access, create, handle, hostPath);
}

int TryLockForWriting(Handle handle) {
  return flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

void PauseForLock(int milliseconds) {
  usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

// A file that is empty already, with no block kept for it, is left alone: ext4 takes a file cut
// to nothing for one being replaced and writes all of it out when it is closed, which costs a
// large bulletin that was just created a good part of its run.
std::int16_t Cut(Handle handle, std::int64_t length) {
  const int descriptor = static_cast<int>(handle);
  struct stat info {};
  if (length == 0 && fstat(descriptor, &info) == 0 && info.st_size == 0 && info.st_blocks == 0) {
    return 0;
  }
  return ftruncate(descriptor, length) == 0 ? 0 : FaultForError(errno);
}

// Linux has let go of the descriptor even when a signal cut the close short, so that is no
// fault, and the close is not made again.
std::int16_t Close(Handle handle) {
  Forget(static_cast<int>(handle));
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) {
    return FaultForError(errno);
  }
  return 0;
}

std::int16_t Read(Handle handle, char* buffer, std::size_t size, std::size_t& got) {
  const ssize_t count =
      RetryAfterSignal(-1, [&] { return read(static_cast<int>(handle), buffer, size); });
  if (count < 0) {
    return FaultForError(errno);
  }
  got = static_cast<std::size_t>(count);
  return 0;
}

std::int16_t Write(Handle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put =
        RetryAfterSignal(-1, [&] { return write(static_cast<int>(handle), bytes, size); });
    if (put < 0) {
      return FaultForError(errno);
    }
    if (put == 0) {
      return kFaultDiskFull;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

void HoldFilesForHandOver() {}
void ReleaseFilesForHandOver() {}

void WriteFromSignal(Handle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put =
        RetryAfterSignal(-1, [&] { return write(static_cast<int>(handle), bytes, size); });
    if (put <= 0) {
      return;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

std::int16_t Seek(Handle handle, std::int64_t position) {
  if (lseek(static_cast<int>(handle), position, SEEK_SET) < 0) {
    return FaultForError(errno);
  }
  return 0;
}

std::int16_t Size(Handle handle, std::int64_t& size) {
  struct stat info {};
  if (fstat(static_cast<int>(handle), &info) != 0) {
    return FaultForError(errno);
  }
  size = info.st_size;
  return 0;
}

std::int16_t Identify(Handle handle, FileIdentity& identity) {
  for (const OpenedFile& file : openedFiles) {
    if (file.descriptor == static_cast<int>(handle)) {
      identity = file.identity;
      return 0;
    }
  }
  struct stat info {};
  if (fstat(static_cast<int>(handle), &info) != 0) {
    return FaultForError(errno);
  }
  identity = IdentityOf(info);
  return 0;
}

std::int16_t ForeignToAdministrator(Handle handle, bool& foreign, FileOwner& owner) {
  foreign = false;
  if (geteuid() != 0) {
    return 0;
  }
  struct stat info {};
  if (fstat(static_cast<int>(handle), &info) != 0) {
    return FaultForError(errno);
  }
  if (IsAdministratorsOwn(info)) {
    return 0;
  }
  foreign = true;
  owner = OwnerOf(info);
  return 0;
}

std::int16_t LinkedHardUnderAdministrator(Handle handle, bool& linked) {
  linked = false;
  if (geteuid() != 0) {
    return 0;
  }
  struct stat info {};
  if (fstat(static_cast<int>(handle), &info) != 0) {
    return FaultForError(errno);
  }
  linked = info.st_nlink > 1;
  return 0;
}

std::int16_t Remove(std::string_view dosName, const FileIdentity& measured, std::string& hostPath) {
  Place place;
  const auto walkFault = WalkToPlace(dosName, LastLink::Kept, place);
  hostPath = HostPathOf(place);
  if (walkFault != 0) {
    return walkFault;
  }
  struct stat info {};
  if (fstatat(place.directory, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return FaultForError(errno);
  }
  if (S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && IdentityOf(info) != measured)) {
    return 0;  // not the file that was measured, whatever it names
  }
  if (!S_ISREG(info.st_mode)) {
    return RefuseAs(CauseForNotAFile(info.st_mode));
  }
  if (HasReadOnlyAttribute(info)) {
    return RefuseAs(RefusalCause::ReadOnlyFile);
  }
  return unlinkat(place.directory, place.name.c_str(), 0) == 0 ? 0 : FaultForError(errno);
}

}  // namespace wendrop::host
