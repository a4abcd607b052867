// The table of open files and their modes: opening, closing, the files kept from cutting, a
// file's length and deleting one.

#include "platform/text_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/host_files.h"
#include "platform/host_names.h"
#include "platform/text.h"
#include "platform/text_file_output.h"
#include "platform/text_file_table.h"

namespace wendrop::platform {

namespace {

constexpr std::int64_t kAppendSearchLength = 256;

std::array<FileSlot, kHighestFileNumber + 1> openFiles;
int lockPatienceMilliseconds = kLockPatienceMilliseconds;
// What no Write open may cut besides the open files: every file opened in Read mode, by its
// identity, so that closing it keeps it, and the files named to KeepFromCutting, by DOS name,
// looked up only when a cut is due.
std::vector<FileIdentity> filesRead;
std::vector<std::string> namesKept;

void ReleaseSlot(FileSlot& slot) {
  slot.open = false;
  slot.handle = -1;
  slot.identity = {};
  slot.column = 0;
  slot.block.reset();
  slot.fill = 0;
  slot.index = 0;
  slot.textEnd = 0;
  slot.line.clear();
  slot.lineFeedMayFollow = false;
  slot.pending.reset();
  slot.gathered = 0;
  slot.settled.store(0, std::memory_order_relaxed);
}

// Hands over what is gathered and closes the file; gives the first fault of the two.
std::int16_t CloseSlot(FileSlot& slot) {
  const auto flushFault = FlushPending(slot);
  const FilesTurn turn;
  const auto closeFault = HostClose(slot.handle);
  ReleaseSlot(slot);
  return flushFault != 0 ? flushFault : closeFault;
}

// Places the writing position of an Append file on the first Ctrl-Z among its last 256 bytes,
// else at its end. The file is cut at that Ctrl-Z, so the new text ends the file and no older
// bytes behind it come back into view.
std::int16_t SeekToEndOfText(HostHandle handle) {
  std::int64_t length = 0;
  if (const auto fault = HostSize(handle, length); fault != 0) {
    return fault;
  }
  const std::int64_t start = std::max<std::int64_t>(0, length - kAppendSearchLength);
  std::array<char, kAppendSearchLength> tail{};
  std::size_t got = 0;
  if (const auto fault = HostSeek(handle, start); fault != 0) {
    return fault;
  }
  if (const auto fault =
          HostRead(handle, tail.data(), static_cast<std::size_t>(length - start), got);
      fault != 0) {
    return fault;
  }
  const auto mark = std::find(tail.begin(), tail.begin() + got, kEndOfText);
  const std::int64_t endOfText = start + (mark - tail.begin());
  if (endOfText < length) {
    if (const auto fault = HostCut(handle, endOfText); fault != 0) {
      return fault;
    }
  }
  return HostSeek(handle, endOfText);
}

// Probe falls back from read-write to write-only to read-only and fails only when all three
// are refused, with the first refusal's fault.
std::int16_t OpenForProbe(std::string_view dosName, HostHandle& handle) {
  const auto fault = HostOpen(dosName, HostAccess::ReadWrite, HostCreate::IfAbsent, handle);
  if (fault == 0 || fault == kFaultFileNotFound || fault == kFaultPathNotFound ||
      fault == kFaultBadFileName) {
    return fault;
  }
  if (HostOpen(dosName, HostAccess::WriteOnly, HostCreate::IfAbsent, handle) == 0 ||
      HostOpen(dosName, HostAccess::ReadOnly, HostCreate::No, handle) == 0) {
    return 0;
  }
  return fault;
}

// A file read stays kept once it is closed: the setup file is, by the time the bulletin opens.
void RememberFileRead(const FileIdentity& identity) {
  if (std::find(filesRead.begin(), filesRead.end(), identity) == filesRead.end()) {
    filesRead.push_back(identity);
  }
}

// Whether the file the DOS name names now, if any, is the one of `identity`. Looked up as an
// open for reading would find it, and left as it is.
bool NamesFile(std::string_view dosName, const FileIdentity& identity) {
  HostHandle handle = -1;
  if (HostOpen(dosName, HostAccess::ReadOnly, HostCreate::No, handle) != 0) {
    return false;
  }
  FileIdentity named;
  const bool same = HostIdentify(handle, named) == 0 && named == identity;
  HostClose(handle);
  return same;
}

// An open file whose identity the host cannot give is compared with none.
bool IsKeptFromCutting(HostHandle handle) {
  FileIdentity identity;
  if (HostIdentify(handle, identity) != 0) {
    return false;
  }
  return std::find(filesRead.begin(), filesRead.end(), identity) != filesRead.end() ||
         std::any_of(openFiles.begin(), openFiles.end(),
                     [&identity](const FileSlot& slot) {
                       return slot.open && slot.identity == identity;
                     }) ||
         std::any_of(namesKept.begin(), namesKept.end(),
                     [&identity](const std::string& name) { return NamesFile(name, identity); });
}

// Write and Append files are the run's alone among the runs that write them: the lock is taken
// before anything in the file changes, so two runs at once take turns and neither tears the
// other's output. A file to cut is compared with those kept first, as soon as it is open: one
// that the run writes under another number holds the lock itself. A kept file is refused here,
// at a place of its own, before anything in it changes.
std::int16_t OpenForWriting(std::string_view dosName, FileMode mode, HostHandle& handle) {
  const HostAccess access = mode == FileMode::Write ? HostAccess::WriteOnly : HostAccess::ReadWrite;
  if (const auto fault = HostOpen(dosName, access, HostCreate::IfAbsent, handle); fault != 0) {
    return fault;
  }
  if (mode == FileMode::Write && IsKeptFromCutting(handle)) {
    HostClose(handle);
    RaiseFault(kFaultPathFileAccessError, 684);
  }
  auto fault = HostLockForWriting(handle, lockPatienceMilliseconds);
  if (fault == 0) {
    fault = mode == FileMode::Write ? HostCut(handle, 0) : SeekToEndOfText(handle);
  }
  if (fault != 0) {
    HostClose(handle);  // a failed open leaves nothing open under its number
  }
  return fault;
}

std::int16_t OpenInMode(std::string_view dosName, FileMode mode, HostHandle& handle) {
  switch (mode) {
    case FileMode::Read:
      return HostOpen(dosName, HostAccess::ReadOnly, HostCreate::No, handle);
    case FileMode::Write:
    case FileMode::Append:
      return OpenForWriting(dosName, mode, handle);
    case FileMode::Probe:
      return OpenForProbe(dosName, handle);
  }
  return kFaultBadFileMode;
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string::npos;
}

// A DOS file name as the host is asked for it: whole, never cut, so it can name no other file,
// and its letters a to z upper-cased. Faults 64 for an empty name, one with a wildcard and one
// holding a NUL byte, which no host name can; 75 for a name ending in a separator, which names
// a directory.
std::string FileNameOf(std::string_view name, std::int32_t location) {
  if (name.empty() || HasWildcard(name) || name.find('\0') != std::string_view::npos) {
    RaiseFault(kFaultBadFileName, location);
  }
  if (IsDosSeparator(name.back())) {
    RaiseFault(kFaultPathFileAccessError, location);
  }
  std::string dosName(name);
  for (char& c : dosName) {
    c = static_cast<char>(UpperCaseAscii(static_cast<unsigned char>(c)));
  }
  return dosName;
}

}  // namespace

std::array<FileSlot, kHighestFileNumber + 1>& FileTable() {
  return openFiles;
}

void SetLockPatience(int milliseconds) {
  lockPatienceMilliseconds = milliseconds;
}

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

void OpenFile(int fileNumber, std::string_view name, FileMode mode) {
  const std::string dosName = FileNameOf(name, 615);
  if (fileNumber < 1 || fileNumber > kHighestFileNumber) {
    RaiseFault(kFaultBadFileNumber, 616);
  }
  if (openFiles[fileNumber].open) {
    RaiseFault(kFaultFileAlreadyOpen, 617);
  }
  HostHandle handle = -1;
  RaiseIfFault(OpenInMode(dosName, mode, handle), 618);
  FileSlot& slot = openFiles[fileNumber];
  const FilesTurn turn;
  ReleaseSlot(slot);
  slot.handle = handle;
  if (FileIdentity identity; HostIdentify(handle, identity) == 0) {
    slot.identity = identity;
  }
  slot.mode = mode;
  if (mode == FileMode::Read) {
    slot.block = std::make_unique<char[]>(kReadBlockSize + kReadBlockSlack);
  } else if (mode == FileMode::Write || mode == FileMode::Append) {
    slot.pending = std::make_unique<char[]>(kWriteBufferSize);
  }
  slot.open.store(true, std::memory_order_release);
  if (mode == FileMode::Read && slot.identity) {
    RememberFileRead(*slot.identity);
  }
}

void KeepFromCutting(std::string_view name) {
  namesKept.push_back(FileNameOf(name, 685));
}

void ForgetFilesKeptFromCutting() {
  filesRead.clear();
  namesKept.clear();
}

void CloseFile(int fileNumber) {
  RaiseIfFault(CloseSlot(OpenSlot(fileNumber, 620)), 621);
}

void CloseAllFiles() {
  std::int16_t firstFault = 0;
  for (FileSlot& slot : openFiles) {
    if (slot.open) {
      const auto fault = CloseSlot(slot);
      firstFault = firstFault != 0 ? firstFault : fault;
    }
  }
  RaiseIfFault(firstFault, 619);
}

void CloseAllFilesAfterFault() {
  for (FileSlot& slot : openFiles) {
    if (slot.open) {
      CloseSlot(slot);
    }
  }
}

std::int64_t FileLength(int fileNumber) {
  FileSlot& slot = OpenSlot(fileNumber, 636);
  std::int64_t size = 0;
  RaiseIfFault(HostSize(slot.handle, size), 637);
  return size + static_cast<std::int64_t>(slot.gathered);
}

FileIdentity IdentityOfFile(int fileNumber) {
  FileSlot& slot = OpenSlot(fileNumber, 681);
  FileIdentity identity;
  RaiseIfFault(HostIdentify(slot.handle, identity), 682);
  return identity;
}

void DeleteFile(std::string_view name, const FileIdentity& measured) {
  if (name.empty()) {
    RaiseFault(kFaultIllegalFunctionCall, 638);
  }
  RaiseIfFault(HostRemove(FileNameOf(name, 639), measured), 683);
}

}  // namespace wendrop::platform
