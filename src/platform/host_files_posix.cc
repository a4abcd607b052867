#include "platform/host_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault.h"
#include "platform/host_errors.h"
#include "platform/host_names.h"

namespace wendrop::platform {

namespace {

std::string ParentOf(const std::string& hostPath) {
  const auto slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

bool IsHostDirectory(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing file is 53 when its directory is there and 76 when the directory is not.
std::int16_t FaultForMissing(int hostError, const std::string& hostPath) {
  if (hostError == ENOENT && !IsHostDirectory(ParentOf(hostPath))) {
    return kFaultPathNotFound;
  }
  return FaultForHostError(hostError);
}

// A refused open. A pipe without a reader and a socket answer a non-blocking open this way:
// neither is a file.
std::int16_t FaultForOpen(int hostError, const std::string& hostPath) {
  return hostError == ENXIO ? kFaultPathFileAccessError : FaultForMissing(hostError, hostPath);
}

// No write bit means read-only even for root: that is what the DOS attribute promised the
// board's tools.
bool HasReadOnlyAttribute(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Creates an absent file only when asked, and knows no other way to create one, so that a
// dangling link that is refused is never written through.
int OpenOnce(const std::string& path, int flags, HostCreate create) {
  int descriptor;
  do {
    descriptor = open(path.c_str(), flags | (create == HostCreate::IfAbsent ? O_CREAT : 0), 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Symbolic links are followed this many times in a row at most, as the host itself does.
constexpr int kMostLinksFollowed = 40;

// Turns `path`, a symbolic link, into the path it names, provided the administrator owns it;
// the owner is read from the link itself, so no other link can take its place in between.
std::int16_t FollowAdministratorsLink(std::string& path) {
  const int link = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (link < 0) {
    return FaultForOpen(errno, path);
  }
  struct stat info {};
  char target[PATH_MAX];
  ssize_t length = -1;
  if (fstat(link, &info) == 0 && S_ISLNK(info.st_mode) && info.st_uid == 0) {
    length = readlinkat(link, "", target, sizeof target);
  }
  close(link);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
    return kFaultPathFileAccessError;
  }
  const std::string named(target, static_cast<std::size_t>(length));
  path = named.front() == '/' ? named : JoinHostPath(ParentOf(path), named);
  return 0;
}

}  // namespace

std::string HostPathOf(std::string_view dosName) {
  return ResolveHostPath(dosName);
}

std::int16_t HostOpen(const std::string& hostPath, HostAccess access, HostCreate create,
                      HostHandle& handle) {
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a pipe must not hold the open up
  switch (access) {
    case HostAccess::ReadOnly:
      flags |= O_RDONLY;
      break;
    case HostAccess::WriteOnly:
      flags |= O_WRONLY;
      break;
    case HostAccess::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  const bool guardLinks = geteuid() == 0;
  std::string path = hostPath;
  int descriptor = -1;
  bool existed = false;
  for (int links = 0;; ++links) {
    struct stat before {};
    existed = stat(path.c_str(), &before) == 0;
    descriptor = OpenOnce(path, flags | (guardLinks ? O_NOFOLLOW : 0), create);
    if (descriptor >= 0 || errno != ELOOP || !guardLinks) {
      break;
    }
    // The name is a symbolic link: followed only when the administrator made it.
    if (links == kMostLinksFollowed) {
      return kFaultPathFileAccessError;
    }
    if (const auto fault = FollowAdministratorsLink(path); fault != 0) {
      return fault;
    }
  }
  if (descriptor < 0) {
    return FaultForOpen(errno, path);
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      (existed && access != HostAccess::ReadOnly && HasReadOnlyAttribute(info))) {
    close(descriptor);
    return kFaultPathFileAccessError;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  handle = descriptor;
  return 0;
}

std::int16_t HostLockForWriting(HostHandle handle, int patienceMilliseconds) {
  constexpr int kStepMilliseconds = 20;
  for (int waited = 0;; waited += kStepMilliseconds) {
    if (flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0) {
      return 0;
    }
    const int refusal = errno;
    switch (LockRefusalOf(refusal)) {
      case LockRefusal::NoLocks:
        return 0;
      case LockRefusal::Fault:
        return FaultForHostError(refusal);
      case LockRefusal::TryAgain:
        break;
    }
    if (waited >= patienceMilliseconds) {
      return kFaultPermissionDenied;
    }
    usleep(kStepMilliseconds * 1000);
  }
}

std::int16_t HostCut(HostHandle handle, std::int64_t length) {
  return ftruncate(static_cast<int>(handle), length) == 0 ? 0 : FaultForHostError(errno);
}

std::int16_t HostClose(HostHandle handle) {
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) {
    return FaultForHostError(errno);
  }
  return 0;
}

std::int16_t HostRead(HostHandle handle, char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t count = read(static_cast<int>(handle), buffer, size);
    if (count >= 0) {
      got = static_cast<std::size_t>(count);
      return 0;
    }
    if (errno != EINTR) {
      return FaultForHostError(errno);
    }
  }
}

std::int16_t HostWrite(HostHandle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(static_cast<int>(handle), bytes, size);
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      return FaultForHostError(errno);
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

void HostWriteFromSignal(HostHandle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(static_cast<int>(handle), bytes, size);
    if (put <= 0) {
      if (put < 0 && errno == EINTR) {
        continue;
      }
      return;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

std::int16_t HostSeek(HostHandle handle, std::int64_t position) {
  if (lseek(static_cast<int>(handle), position, SEEK_SET) < 0) {
    return FaultForHostError(errno);
  }
  return 0;
}

std::int16_t HostSize(HostHandle handle, std::int64_t& size) {
  struct stat info {};
  if (fstat(static_cast<int>(handle), &info) != 0) {
    return FaultForHostError(errno);
  }
  size = info.st_size;
  return 0;
}

std::int16_t HostLookUp(const std::string& hostPath, HostEntry& entry) {
  struct stat info {};
  if (geteuid() == 0 && lstat(hostPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
      info.st_uid != 0) {
    return kFaultPathFileAccessError;
  }
  if (stat(hostPath.c_str(), &info) != 0) {
    return FaultForMissing(errno, hostPath);
  }
  entry.path = hostPath;
  entry.isNormalFile = S_ISREG(info.st_mode);
  entry.isReadOnly = HasReadOnlyAttribute(info);
  return 0;
}

std::int16_t HostRemove(const std::string& hostPath) {
  return unlink(hostPath.c_str()) == 0 ? 0 : FaultForHostError(errno);
}

}  // namespace wendrop::platform
