#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// No write bit means read-only even for root: that is what the DOS attribute promised the
// board's tools.
bool HasReadOnlyAttribute(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string HostPathOf(std::string_view dosName) {
  return ResolveHostPath(dosName);
}

std::int16_t HostOpen(const std::string& hostPath, HostAccess access, HostCreate create,
                      HostHandle& handle) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      return kFaultPathFileAccessError;
    }
    if (access != HostAccess::ReadOnly && HasReadOnlyAttribute(info)) {
      return kFaultPathFileAccessError;
    }
  }
  int flags = O_CLOEXEC;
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
  if (create != HostCreate::No) {
    flags |= O_CREAT;
  }
  if (create == HostCreate::Truncate) {
    flags |= O_TRUNC;
  }
  int descriptor;
  do {
    descriptor = open(hostPath.c_str(), flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    return FaultForMissing(errno, hostPath);
  }
  handle = descriptor;
  return 0;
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
  if (lstat(hostPath.c_str(), &info) != 0) {
    return FaultForMissing(errno, hostPath);
  }
  entry.path = hostPath;
  entry.isNormalFile = S_ISREG(info.st_mode);
  entry.isReadOnly = HasReadOnlyAttribute(info);
  return 0;
}

std::int16_t HostListDirectory(const std::string& hostDirectory, std::vector<std::string>& names) {
  DIR* listing = opendir(hostDirectory.c_str());
  if (listing == nullptr) {
    return errno == ENOENT ? kFaultPathNotFound : FaultForHostError(errno);
  }
  names.clear();
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return 0;
}

std::string HostJoin(const std::string& hostDirectory, const std::string& name) {
  return hostDirectory.empty() || hostDirectory.back() == '/' ? hostDirectory + name
                                                              : hostDirectory + "/" + name;
}

std::int16_t HostRemove(const std::string& hostPath) {
  return unlink(hostPath.c_str()) == 0 ? 0 : FaultForHostError(errno);
}

}  // namespace wendrop::platform
