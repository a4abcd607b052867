#include "platform/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/fault.h"
#include "platform/host_errors.h"
#include "platform/host_names.h"
#include "platform/number_field.h"
#include "platform/text.h"

namespace wendrop::platform {

namespace {

constexpr int kHighestFileNumber = 255;
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxDeleteNameLength = 256;
constexpr std::size_t kReadBlockSize = 64 * 1024;
constexpr std::int64_t kAppendSearchLength = 256;
constexpr char kEndOfText = 26;  // Ctrl-Z

struct FileSlot {
  bool open = false;
  int handle = -1;
  FileMode mode = FileMode::Read;
  std::uint32_t column = 0;  // bytes written since the last line end
  // Read mode: the block last read and how far into it the reader is.
  std::vector<char> block;
  std::size_t fill = 0;
  std::size_t index = 0;
};

std::array<FileSlot, kHighestFileNumber + 1> openFiles;

FileSlot& OpenSlot(int fileNumber, std::int32_t location) {
  if (fileNumber < 1 || fileNumber > kHighestFileNumber || !openFiles[fileNumber].open) {
    RaiseFault(kFaultBadFileNumber, location);
  }
  return openFiles[fileNumber];
}

FileSlot& ReadSlot(int fileNumber, std::int32_t location) {
  FileSlot& slot = OpenSlot(fileNumber, location);
  if (slot.mode != FileMode::Read) {
    RaiseFault(kFaultBadFileMode, location);
  }
  return slot;
}

FileSlot& WriteSlot(int fileNumber, std::int32_t location) {
  FileSlot& slot = OpenSlot(fileNumber, location);
  if (slot.mode != FileMode::Write && slot.mode != FileMode::Append) {
    RaiseFault(kFaultBadFileMode, location);
  }
  return slot;
}

[[noreturn]] void RaiseHostFault(int hostError, std::int32_t location) {
  RaiseFault(FaultForHostError(hostError), location);
}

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
[[noreturn]] void RaiseOpenFault(int hostError, const std::string& hostPath,
                                 std::int32_t location) {
  if (hostError == ENOENT && !IsHostDirectory(ParentOf(hostPath))) {
    RaiseFault(kFaultPathNotFound, location);
  }
  RaiseHostFault(hostError, location);
}

// No write bit means read-only even for root: that is what the DOS attribute promised the
// board's tools.
bool HasReadOnlyAttribute(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Opens with `flags`, refusing what DOS would refuse: a directory, and writing to a read-only
// file. Gives -1 with errno set on refusal.
int OpenHostFile(const std::string& hostPath, int flags) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if ((flags & O_ACCMODE) != O_RDONLY && HasReadOnlyAttribute(info)) {
      errno = EACCES;
      return -1;
    }
  }
  int handle;
  do {
    handle = open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

// Probe falls back from read-write to write-only to read-only and fails only when all three
// are refused, with the first refusal's fault.
int OpenForProbe(const std::string& hostPath) {
  int handle = OpenHostFile(hostPath, O_RDWR | O_CREAT);
  if (handle >= 0 || errno == ENOENT || errno == ENOTDIR) {
    return handle;
  }
  const int firstError = errno;
  handle = OpenHostFile(hostPath, O_WRONLY | O_CREAT);
  if (handle < 0) {
    handle = OpenHostFile(hostPath, O_RDONLY);
  }
  if (handle < 0) {
    errno = firstError;
  }
  return handle;
}

std::int64_t HostFileLength(int handle, std::int32_t location) {
  struct stat info {};
  if (fstat(handle, &info) != 0) {
    RaiseHostFault(errno, location);
  }
  return info.st_size;
}

std::size_t ReadSome(int handle, char* buffer, std::size_t size, std::int32_t location) {
  for (;;) {
    const ssize_t got = read(handle, buffer, size);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      RaiseHostFault(errno, location);
    }
  }
}

// Places the writing position of an Append file: on the first Ctrl-Z among its last 256
// bytes, which the next write covers, else at its end.
void SeekToEndOfText(int handle, std::int32_t location) {
  const std::int64_t length = HostFileLength(handle, location);
  const std::int64_t start = std::max<std::int64_t>(0, length - kAppendSearchLength);
  std::array<char, kAppendSearchLength> tail{};
  if (lseek(handle, start, SEEK_SET) < 0) {
    RaiseHostFault(errno, location);
  }
  const std::size_t got =
      ReadSome(handle, tail.data(), static_cast<std::size_t>(length - start), location);
  const auto mark = std::find(tail.begin(), tail.begin() + got, kEndOfText);
  const std::int64_t position = start + (mark - tail.begin());
  if (lseek(handle, position, SEEK_SET) < 0) {
    RaiseHostFault(errno, location);
  }
}

// Makes sure a Read file's block has a byte at its index, reading the next block when the last
// is used up. False at the physical end of the file.
bool HasNextByte(FileSlot& slot, std::int32_t location) {
  if (slot.index < slot.fill) {
    return true;
  }
  if (slot.block.empty()) {
    slot.block.resize(kReadBlockSize);
  }
  slot.fill = ReadSome(slot.handle, slot.block.data(), slot.block.size(), location);
  slot.index = 0;
  return slot.fill > 0;
}

void WriteBytes(FileSlot& slot, std::string_view bytes, std::int32_t location) {
  while (!bytes.empty()) {
    const ssize_t put = write(slot.handle, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      RaiseHostFault(errno, location);
    }
    if (put == 0) {
      RaiseFault(kFaultDiskFull, location);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string::npos;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

unsigned char FoldAsciiCase(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// DOS wildcards on a host name: "*" any run, "?" any one byte, letters a to z in either case;
// "*.*" matches every name, with or without a dot.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") {
    return true;
  }
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t starMatch = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || FoldAsciiCase(static_cast<unsigned char>(pattern[p])) ==
                                  FoldAsciiCase(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starMatch = n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++starMatch;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

// The host paths of the normal files that a DOS name with wildcards matches, in byte order.
std::vector<std::string> MatchingFiles(const std::string& hostDirectory, std::string_view pattern) {
  DIR* listing = opendir(hostDirectory.c_str());
  if (listing == nullptr) {
    RaiseFault(errno == ENOENT ? kFaultPathNotFound : FaultForHostError(errno), 631);
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    if (MatchesWildcard(pattern, entry->d_name)) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const auto& name : names) {
    const std::string path = hostDirectory == "/" ? "/" + name : hostDirectory + "/" + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      paths.push_back(path);
    }
  }
  return paths;
}

void DeleteHostFile(const std::string& hostPath) {
  struct stat info {};
  if (lstat(hostPath.c_str(), &info) != 0) {
    RaiseOpenFault(errno, hostPath, 632);
  }
  if (!S_ISREG(info.st_mode)) {
    RaiseFault(kFaultFileNotFound, 633);
  }
  if (HasReadOnlyAttribute(info)) {
    RaiseFault(kFaultPathFileAccessError, 634);
  }
  if (unlink(hostPath.c_str()) != 0) {
    RaiseHostFault(errno, 635);
  }
}

}  // namespace

void OpenFile(int fileNumber, std::string_view name, FileMode mode) {
  std::string dosName(name.substr(0, kMaxNameLength));
  for (char& c : dosName) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (dosName.empty() || HasWildcard(dosName)) {
    RaiseFault(kFaultBadFileName, 615);
  }
  if (fileNumber < 1 || fileNumber > kHighestFileNumber) {
    RaiseFault(kFaultBadFileNumber, 616);
  }
  if (openFiles[fileNumber].open) {
    RaiseFault(kFaultFileAlreadyOpen, 617);
  }
  const std::string hostPath = ResolveHostPath(dosName);
  int handle = -1;
  switch (mode) {
    case FileMode::Read:
      handle = OpenHostFile(hostPath, O_RDONLY);
      break;
    case FileMode::Write:
      handle = OpenHostFile(hostPath, O_WRONLY | O_CREAT | O_TRUNC);
      break;
    case FileMode::Append:
      handle = OpenHostFile(hostPath, O_RDWR | O_CREAT);
      break;
    case FileMode::Probe:
      handle = OpenForProbe(hostPath);
      break;
  }
  if (handle < 0) {
    RaiseOpenFault(errno, hostPath, 618);
  }
  FileSlot& slot = openFiles[fileNumber];
  slot = FileSlot{};
  slot.handle = handle;
  slot.mode = mode;
  slot.open = true;
  if (mode == FileMode::Append) {
    try {
      SeekToEndOfText(handle, 619);
    } catch (const RuntimeFault&) {
      CloseFile(fileNumber);  // a failed open leaves nothing open under its number
      throw;
    }
  }
}

void CloseFile(int fileNumber) {
  FileSlot& slot = OpenSlot(fileNumber, 620);
  const int handle = slot.handle;
  slot = FileSlot{};
  if (close(handle) != 0 && errno != EINTR) {
    RaiseHostFault(errno, 621);
  }
}

void CloseAllFiles() {
  for (FileSlot& slot : openFiles) {
    if (slot.open) {
      close(slot.handle);
      slot = FileSlot{};
    }
  }
}

std::string ReadLine(int fileNumber) {
  FileSlot& slot = ReadSlot(fileNumber, 622);
  if (!HasNextByte(slot, 623) || slot.block[slot.index] == kEndOfText) {
    RaiseFault(kFaultInputPastEnd, 624);
  }
  std::string line;
  while (HasNextByte(slot, 623)) {
    const char* start = slot.block.data() + slot.index;
    const char* end = slot.block.data() + slot.fill;
    const char* stop =
        std::find_if(start, end, [](char c) { return c == '\r' || c == kEndOfText; });
    CheckTextLength(line.size() + static_cast<std::size_t>(stop - start), 625);
    line.append(start, stop);
    slot.index += static_cast<std::size_t>(stop - start);
    if (stop == end) {
      continue;
    }
    if (*stop == '\r') {
      ++slot.index;
      if (HasNextByte(slot, 623) && slot.block[slot.index] == '\n') {
        ++slot.index;
      }
    }
    break;  // a CR ends the line; a Ctrl-Z ends it and stays unread
  }
  return line;
}

bool AtEndOfFile(int fileNumber) {
  FileSlot& slot = ReadSlot(fileNumber, 626);
  return !HasNextByte(slot, 623) || slot.block[slot.index] == kEndOfText;
}

void WriteText(int fileNumber, std::string_view text) {
  FileSlot& slot = WriteSlot(fileNumber, 627);
  WriteBytes(slot, text, 628);
  slot.column += static_cast<std::uint32_t>(text.size());
}

void EndLine(int fileNumber) {
  FileSlot& slot = WriteSlot(fileNumber, 629);
  WriteBytes(slot, "\r\n", 628);
  slot.column = 0;
}

void TabTo(int fileNumber, int column) {
  FileSlot& slot = WriteSlot(fileNumber, 630);
  const std::uint32_t target = (column >= 1 && column <= 256) ? column - 1 : 0;
  if (slot.column > target) {
    EndLine(fileNumber);
  }
  WriteText(fileNumber, std::string(target - slot.column, ' '));
}

void WriteNumber(int fileNumber, std::int64_t value) {
  WriteText(fileNumber, NumberItemText(value));
}

std::int64_t FileLength(int fileNumber) {
  return HostFileLength(OpenSlot(fileNumber, 636).handle, 637);
}

void DeleteFile(std::string_view name) {
  const std::string_view dosName = name.substr(0, kMaxDeleteNameLength);
  if (dosName.empty()) {
    RaiseFault(kFaultIllegalFunctionCall, 638);
  }
  // "D:" or "D:\BBS\" stand for every file there.
  const bool wholeDirectory = dosName.back() == ':' || IsSeparator(dosName.back());
  if (!wholeDirectory && !HasWildcard(dosName)) {
    DeleteHostFile(ResolveHostPath(dosName));
    return;
  }
  std::size_t split = dosName.size();
  while (split > 0 && !IsSeparator(dosName[split - 1]) && !(split == 2 && dosName[1] == ':')) {
    --split;
  }
  const std::string_view directory = dosName.substr(0, split);
  const std::string_view pattern = wholeDirectory ? "*.*" : dosName.substr(split);
  const std::vector<std::string> matches =
      MatchingFiles(directory.empty() ? "." : ResolveHostPath(directory), pattern);
  if (matches.empty()) {
    RaiseFault(kFaultFileNotFound, 639);
  }
  for (const auto& path : matches) {
    DeleteHostFile(path);
  }
}

}  // namespace wendrop::platform
