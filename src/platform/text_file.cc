// The table of open files and their modes: opening, closing, the files kept from cutting, a
// file's length and deleting one.

#include "platform/text_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fault.h"
#include "host/errors.h"
#include "host/files.h"
#include "host/names.h"
#include "identity.h"
#include "platform/console.h"
#include "platform/fault_locations.h"
#include "platform/text.h"
#include "platform/text_file_output.h"
#include "platform/text_file_table.h"
#include "platform/visible_name.h"

namespace wendrop::platform {

namespace {

constexpr std::int64_t kAppendSearchLength = 256;
// A wait for another run's lock says which file it waits for once it has lasted this long: the
// turns of runs started together are shorter, and say nothing.
constexpr int kQuietLockWaitMilliseconds = 1000;

std::array<FileSlot, kHighestFileNumber + 1> openFiles;
int lockPatienceMilliseconds = kLockPatienceMilliseconds;
// What no Write open may cut besides the open files: every file opened in Read mode, by its
// identity, so that closing it keeps it, and the files named to KeepFromCutting, by DOS name,
// looked up only when a cut is due. No Append open may add to the files read, the open ones or
// any file opened in Write mode, which the fault handler has closed by the time it appends.
std::vector<FileIdentity> filesRead;
std::vector<std::string> namesKept;
std::vector<FileIdentity> filesWritten;

// The file the last fault concerned: the one OpenFile or DeleteFile had in hand, from its start
// until it succeeded, or the open file whose reading, writing or closing failed.
struct FaultedFile {
  bool concerned = false;
  int fileNumber = 0;
  bool inSlot = false;    // the name and the host path are the slot's; else these:
  std::string name;       // the DOS name given to OpenFile or DeleteFile
  std::string hostPath;   // the host path it reached; empty until then
  host::Refusal refusal;  // the host's refusal behind the fault; none for the program's own rules
  std::string_view rule;  // the words for a rule of the numbered files' own that refused it
  std::optional<FileOwner> foreignOwner;  // whose a file is that the administrator refused
};
FaultedFile faulted;

// From here until the operation succeeds, a fault concerns this file.
void TakeInHand(int fileNumber, std::string_view name) {
  faulted = FaultedFile{};
  faulted.concerned = true;
  faulted.fileNumber = fileNumber;
  faulted.name = name;
}

// The host's refusal behind `faultNumber`, when its last refusal is what gave that fault.
host::Refusal RefusalBehind(std::int16_t faultNumber) {
  host::Refusal refusal = host::TakeRefusal();
  return refusal.faultNumber == faultNumber ? refusal : host::Refusal{};
}

// The words for a name that the rule below leaves with an empty part.
constexpr std::string_view kRuleEmptyPart =
    "a part of the name is empty without the blanks and dots at its end";

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// DOS drops the blanks and dots at the end of each part of a name before it looks the part up:
// "CALLERS.BBS " is CALLERS.BBS, "CALLERS." is CALLERS and "C:\BBS \X" is C:\BBS\X. A part of
// dots alone ("." and "..") stays as it is. The rule is the program's own rather than the
// host's, so that every host finds the same file for a name: Linux would drop nothing, and
// Windows drops blanks from the last part alone. Empty when the rule leaves a part empty.
std::optional<std::string> WithoutTrailingBlanksAndDots(std::string_view name) {
  std::size_t at = HasDrive(name) ? 2 : 0;
  std::string dropped(name.substr(0, at));
  for (;;) {
    std::size_t end = at;
    while (end < name.size() && !host::IsDosSeparator(name[end])) {
      ++end;
    }
    std::string_view part = name.substr(at, end - at);
    if (part.find_first_not_of('.') != std::string_view::npos) {
      const std::size_t last = part.find_last_not_of(" .");
      if (last == std::string_view::npos) {
        return std::nullopt;
      }
      part = part.substr(0, last + 1);
    }
    dropped.append(part);
    if (end == name.size()) {
      return dropped;
    }
    dropped += name[end];
    at = end + 1;
  }
}

// A file that is not there takes its last part as given: the spelling the host used for it
// was only the name upper-cased.
std::string WithLastPartAsGiven(const std::string& hostPath, std::string_view name) {
  std::size_t givenStart = name.size();
  while (givenStart > 0 && !host::IsDosSeparator(name[givenStart - 1])) {
    --givenStart;
  }
  const auto slash = hostPath.find_last_of("/\\");
  const std::size_t hostStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string given =
      WithoutTrailingBlanksAndDots(name.substr(givenStart)).value_or(std::string());
  if (hostPath.size() - hostStart != given.size()) {
    return hostPath;
  }
  return hostPath.substr(0, hostStart) + given;
}

void ReleaseSlot(FileSlot& slot) {
  slot.open = false;
  slot.handle = -1;
  slot.identity = {};
  slot.column = 0;
  slot.part = FilePart{};
  slot.cut = FileCut{};
  slot.pending.reset();
  slot.gathered = 0;
  slot.settled.store(0, std::memory_order_relaxed);
}

// Hands over what is gathered and closes the file; gives the first fault of the two.
std::int16_t CloseSlot(FileSlot& slot) {
  const auto flushFault = FlushPending(slot);
  const FilesTurn turn;
  const auto closeFault = host::Close(slot.handle);
  ReleaseSlot(slot);
  return flushFault != 0 ? flushFault : closeFault;
}

// Places the writing position of an Append file on the first Ctrl-Z among its last 256 bytes,
// else at its end. The file is cut at that Ctrl-Z, so the new text ends the file and no older
// bytes behind it come back into view.
std::int16_t SeekToEndOfText(host::Handle handle) {
  std::int64_t length = 0;
  if (const auto fault = host::Size(handle, length); fault != 0) {
    return fault;
  }
  const std::int64_t start = std::max<std::int64_t>(0, length - kAppendSearchLength);
  std::array<char, kAppendSearchLength> tail{};
  std::size_t got = 0;
  if (const auto fault = host::Seek(handle, start); fault != 0) {
    return fault;
  }
  if (const auto fault =
          host::Read(handle, tail.data(), static_cast<std::size_t>(length - start), got);
      fault != 0) {
    return fault;
  }
  const auto mark = std::find(tail.begin(), tail.begin() + got, kEndOfText);
  const std::int64_t endOfText = start + (mark - tail.begin());
  if (endOfText < length) {
    if (const auto fault = host::Cut(handle, endOfText); fault != 0) {
      return fault;
    }
  }
  return host::Seek(handle, endOfText);
}

// Probe falls back from read-write to write-only to read-only and fails only when all three
// are refused, with the first refusal's fault and the host's reason for it: a file that is not
// there and cannot be created is told as that, not as the missing file the last try found. A
// file it makes is writable by its owner alone, so that a run as the administrator takes it as
// its own whatever the umask.
std::int16_t OpenForProbe(std::string_view dosName, host::Handle& handle, std::string& hostPath) {
  constexpr host::Create kCreate = host::Create::IfAbsentForOwner;
  const auto fault = host::Open(dosName, host::Access::ReadWrite, kCreate, handle, hostPath);
  if (fault == 0 || fault == kFaultFileNotFound || fault == kFaultPathNotFound ||
      fault == kFaultBadFileName) {
    return fault;
  }
  const host::Refusal first = host::TakeRefusal();
  if (host::Open(dosName, host::Access::WriteOnly, kCreate, handle, hostPath) == 0 ||
      host::Open(dosName, host::Access::ReadOnly, host::Create::No, handle, hostPath) == 0) {
    return 0;
  }
  host::KeepRefusal(first);
  return fault;
}

// A file read stays kept once it is closed: the setup file is, by the time the bulletin opens.
// So does a file written.
void Remember(const FileIdentity& identity, std::vector<FileIdentity>& files) {
  if (std::find(files.begin(), files.end(), identity) == files.end()) {
    files.push_back(identity);
  }
}

bool IsAmong(const FileIdentity& identity, const std::vector<FileIdentity>& files) {
  return std::find(files.begin(), files.end(), identity) != files.end();
}

// A file the run reads: opened in Read mode since the start, or open under a number now.
bool IsReadOrOpen(const FileIdentity& identity) {
  return IsAmong(identity, filesRead) ||
         std::any_of(openFiles.begin(), openFiles.end(), [&identity](const FileSlot& slot) {
           return slot.open && slot.identity == identity;
         });
}

// Whether the file the DOS name names now, if any, is the one of `identity`. Looked up as an
// open for reading would find it, and left as it is.
bool NamesFile(std::string_view dosName, const FileIdentity& identity) {
  host::Handle handle = -1;
  std::string hostPath;
  if (host::Open(dosName, host::Access::ReadOnly, host::Create::No, handle, hostPath) != 0) {
    return false;
  }
  FileIdentity named;
  const bool same = host::Identify(handle, named) == 0 && named == identity;
  host::Close(handle);
  return same;
}

// Whether an open for `mode` must leave the file alone: a Write open one that the run reads or
// keeps, an Append open one that the run reads or has written. An open file whose identity the
// host cannot give is compared with none.
bool IsKeptFrom(FileMode mode, host::Handle handle) {
  FileIdentity identity;
  if (host::Identify(handle, identity) != 0) {
    return false;
  }
  if (IsReadOrOpen(identity)) {
    return true;
  }
  if (mode == FileMode::Append) {
    return IsAmong(identity, filesWritten);
  }
  return std::any_of(namesKept.begin(), namesKept.end(),
                     [&identity](const std::string& name) { return NamesFile(name, identity); });
}

// Refuses, at a place of its own, a file that the open must leave alone, or that a run as root
// must not write because it has more than one name: the board's account could have linked one
// of root's files into the board's tree. Closes the file and raises, else gives the host's
// refusal or 0.
std::int16_t RefuseFileLeftAlone(FileMode mode, host::Handle handle) {
  if (IsKeptFrom(mode, handle)) {
    host::Close(handle);
    if (mode == FileMode::Write) {
      faulted.rule = "a file this run reads or keeps, which no open for writing may cut";
      RaiseFault(kFaultPathFileAccessError, kLocationOpenCutsAKeptFile);
    }
    faulted.rule = "a file this run reads or writes, which no open for appending may add to";
    RaiseFault(kFaultPathFileAccessError, kLocationOpenAppendsToAKeptFile);
  }
  bool linked = false;
  if (const auto fault = host::LinkedHardUnderAdministrator(handle, linked); fault != 0) {
    return fault;
  }
  if (linked) {
    host::Close(handle);
    faulted.rule = "a file with more than one name (a hard link), which a run as root never writes";
    RaiseFault(kFaultPathFileAccessError, kLocationOpenWritesALinkedFile);
  }
  return 0;
}

// "wendrop: waiting for another run to finish with PATH (at most 60 seconds)".
std::string LockWaitNote(std::string_view hostPath) {
  return std::string(kProgramName) + ": waiting for another run to finish with " +
         VisibleName(hostPath) + " (at most " + std::to_string(lockPatienceMilliseconds / 1000) +
         " seconds)";
}

// Takes the lock at once when no other run holds it. A run that has to wait first draws its
// screen as it stands, so that the terminal does not stay blank meanwhile, and once the wait has
// lasted a second it says on a terminal's standard error which file it waits for. A refused try
// is never 70 but for the wait's own end, so 70 is another run's hold.
std::int16_t LockTakingTurns(host::Handle handle, std::string_view hostPath) {
  auto fault = host::LockForWriting(handle, 0);
  if (fault != kFaultPermissionDenied) {
    return fault;
  }
  BringScreenUpToDate();
  const int quiet = std::min(lockPatienceMilliseconds, kQuietLockWaitMilliseconds);
  fault = host::LockForWriting(handle, quiet);
  if (fault != kFaultPermissionDenied || quiet == lockPatienceMilliseconds) {
    return fault;
  }
  ShowNoteWhileWaiting(LockWaitNote(hostPath));
  fault = host::LockForWriting(handle, lockPatienceMilliseconds - quiet);
  EndNoteWhileWaiting();
  return fault;
}

// Write and Append files are the run's alone among the runs that write them: the lock is taken
// before anything in the file changes, so two runs at once take turns and neither tears the
// other's output. A file to write is compared with those kept first, as soon as it is open: one
// that the run writes under another number holds the lock itself. A kept file is refused
// before anything in it changes: no cut, no lock wait, no Ctrl-Z trimmed.
std::int16_t OpenForWriting(std::string_view dosName, FileMode mode, host::Handle& handle,
                            std::string& hostPath) {
  const host::Access access =
      mode == FileMode::Write ? host::Access::WriteOnly : host::Access::ReadWrite;
  if (const auto fault = host::OpenWhenNotHeld(dosName, access, host::Create::IfAbsent,
                                               lockPatienceMilliseconds, handle, hostPath);
      fault != 0) {
    return fault;
  }
  auto fault = RefuseFileLeftAlone(mode, handle);
  if (fault == 0) {
    fault = LockTakingTurns(handle, hostPath);
  }
  if (fault == 0) {
    fault = mode == FileMode::Write ? host::Cut(handle, 0) : SeekToEndOfText(handle);
  }
  if (fault != 0) {
    host::Close(handle);  // a failed open leaves nothing open under its number
  }
  return fault;
}

// Gives in `hostPath` the path the name reaches on the host, as soon as the walk has it.
std::int16_t OpenInMode(std::string_view dosName, FileMode mode, host::Handle& handle,
                        std::string& hostPath) {
  switch (mode) {
    case FileMode::Read:
      return host::OpenWhenNotHeld(dosName, host::Access::ReadOnly, host::Create::No,
                                   lockPatienceMilliseconds, handle, hostPath);
    case FileMode::Write:
    case FileMode::Append:
      return OpenForWriting(dosName, mode, handle, hostPath);
    case FileMode::Probe:
      return OpenForProbe(dosName, handle, hostPath);
  }
  return kFaultBadFileMode;
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string::npos;
}

// A DOS file name as the host is asked for it: without the blanks and dots at the end of its
// parts, else whole, never cut, so it can name no other file, and its letters a to z
// upper-cased. Faults 64 for an empty name, one with a wildcard and one holding a NUL byte,
// which no host name can, and one with a part of blanks and dots that the rule leaves empty;
// 75 for a name ending in a separator, which names a directory.
std::string FileNameOf(std::string_view name, std::int32_t location) {
  const bool holdsNoName =
      name.empty() || HasWildcard(name) || name.find('\0') != std::string_view::npos;
  std::optional<std::string> dosName =
      holdsNoName ? std::nullopt : WithoutTrailingBlanksAndDots(name);
  if (!holdsNoName && !dosName) {
    faulted.rule = kRuleEmptyPart;
  }
  if (!dosName) {
    RaiseFault(kFaultBadFileName, location);
  }
  if (host::IsDosSeparator(name.back())) {
    RaiseFault(kFaultPathFileAccessError, location);
  }
  for (char& c : *dosName) {
    c = static_cast<char>(UpperCaseAscii(static_cast<unsigned char>(c)));
  }
  return std::move(*dosName);
}

}  // namespace

std::array<FileSlot, kHighestFileNumber + 1>& FileTable() {
  return openFiles;
}

void SetLockPatience(int milliseconds) {
  lockPatienceMilliseconds = milliseconds;
}

void NoteFaultOf(const FileSlot& slot, std::int16_t faultNumber) {
  faulted = FaultedFile{};
  faulted.concerned = true;
  faulted.fileNumber = static_cast<int>(&slot - openFiles.data());
  faulted.inSlot = true;
  faulted.refusal = RefusalBehind(faultNumber);
}

FileSlot& OpenSlot(int fileNumber, std::int32_t location) {
  if (fileNumber < 1 || fileNumber > kHighestFileNumber) {
    RaiseFault(kFaultBadFileNumber, location);
  }
  if (!openFiles[fileNumber].open) {
    RaiseFaultOf(openFiles[fileNumber], kFaultBadFileNumber, location);
  }
  return openFiles[fileNumber];
}

FileSlot& ReadSlot(int fileNumber, std::int32_t location) {
  FileSlot& slot = OpenSlot(fileNumber, location);
  if (slot.mode != FileMode::Read) {
    RaiseFaultOf(slot, kFaultBadFileMode, location);
  }
  return slot;
}

FileSlot& WriteSlot(int fileNumber, std::int32_t location) {
  FileSlot& slot = OpenSlot(fileNumber, location);
  if (slot.mode != FileMode::Write && slot.mode != FileMode::Append) {
    RaiseFaultOf(slot, kFaultBadFileMode, location);
  }
  return slot;
}

TextFile OpenFile(std::string_view name, FileMode mode) {
  int fileNumber = 1;
  while (fileNumber <= kHighestFileNumber && openFiles[fileNumber].open) {
    ++fileNumber;
  }
  if (fileNumber > kHighestFileNumber) {
    TakeInHand(0, name);
    FileNameOf(name, kLocationOpenName);  // a bad name is told first, as under a number
    RaiseFault(kFaultTooManyFiles, kLocationOpenNoNumberFree);
  }
  return OpenFileUnder(fileNumber, name, mode);
}

TextFile OpenFileUnder(int fileNumber, std::string_view name, FileMode mode) {
  TakeInHand(fileNumber, name);
  const std::string dosName = FileNameOf(name, kLocationOpenName);
  if (fileNumber < 1 || fileNumber > kHighestFileNumber) {
    RaiseFault(kFaultBadFileNumber, kLocationOpenFileNumber);
  }
  if (openFiles[fileNumber].open) {
    RaiseFault(kFaultFileAlreadyOpen, kLocationOpenNumberInUse);
  }
  // The open reaches the name's host path, for the report of a fault now or later; an earlier
  // refusal is no reason for the open's.
  host::TakeRefusal();
  host::Handle handle = -1;
  const auto fault = OpenInMode(dosName, mode, handle, faulted.hostPath);
  faulted.refusal = RefusalBehind(fault);
  if (fault != 0) {
    if (fault == kFaultFileNotFound || faulted.refusal.absent) {
      faulted.hostPath = WithLastPartAsGiven(faulted.hostPath, name);
    }
    RaiseFault(fault, kLocationOpenRefused);
  }
  FileSlot& slot = openFiles[fileNumber];
  const FilesTurn turn;
  ReleaseSlot(slot);
  slot.handle = handle;
  if (FileIdentity identity; host::Identify(handle, identity) == 0) {
    slot.identity = identity;
  }
  slot.mode = mode;
  // Left unfilled: a read fills the block and a write the buffer before any byte is looked at.
  if (mode == FileMode::Read) {
    slot.part.bytes = std::make_unique_for_overwrite<char[]>(PartBytesFor(kReadBlockSize));
    slot.cut = FileCut{handle, kReadBlockSize};
  } else if (mode == FileMode::Write || mode == FileMode::Append) {
    slot.pending = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  }
  slot.name = name;
  slot.hostPath = std::move(faulted.hostPath);
  slot.open.store(true, std::memory_order_release);
  if (mode == FileMode::Read && slot.identity) {
    Remember(*slot.identity, filesRead);
  }
  if (mode == FileMode::Write && slot.identity) {
    Remember(*slot.identity, filesWritten);
  }
  faulted = FaultedFile{};
  return TextFile{fileNumber};
}

void KeepFromCutting(std::string_view name) {
  namesKept.push_back(FileNameOf(name, kLocationKeepFromCuttingName));
}

void ForgetFilesKeptFromCutting() {
  filesRead.clear();
  namesKept.clear();
  filesWritten.clear();
}

void CloseFile(TextFile file) {
  FileSlot& slot = OpenSlot(file.number, kLocationCloseFileNumber);
  RaiseIfFault(slot, CloseSlot(slot), kLocationCloseRefused);
}

void CloseAllFiles() {
  std::int16_t firstFault = 0;
  for (FileSlot& slot : openFiles) {
    if (!slot.open) {
      continue;
    }
    const auto fault = CloseSlot(slot);
    if (fault != 0 && firstFault == 0) {
      firstFault = fault;
      NoteFaultOf(slot, fault);  // now, before the next file's refusal takes the host's place
    }
  }
  if (firstFault != 0) {
    RaiseFault(firstFault, kLocationCloseAllRefused);
  }
}

void CloseAllFilesAfterFault() {
  for (FileSlot& slot : openFiles) {
    if (slot.open) {
      CloseSlot(slot);
    }
  }
}

std::int64_t FileLength(TextFile file) {
  FileSlot& slot = OpenSlot(file.number, kLocationFileLengthFileNumber);
  std::int64_t size = 0;
  RaiseIfFault(slot, host::Size(slot.handle, size), kLocationFileLengthRefused);
  return size + static_cast<std::int64_t>(slot.gathered);
}

FileIdentity IdentityOfFile(TextFile file) {
  FileSlot& slot = OpenSlot(file.number, kLocationIdentityFileNumber);
  FileIdentity identity;
  RaiseIfFault(slot, host::Identify(slot.handle, identity), kLocationIdentityRefused);
  return identity;
}

void RequireAdministratorsOwn(TextFile file) {
  FileSlot& slot = OpenSlot(file.number, kLocationAdministratorsOwnFileNumber);
  bool foreign = false;
  FileOwner owner;
  RaiseIfFault(slot, host::ForeignToAdministrator(slot.handle, foreign, owner),
               kLocationAdministratorsOwnRefused);
  if (!foreign) {
    return;
  }
  CloseSlot(slot);  // nothing to hand over: the file is only being looked at
  NoteFaultOf(slot, kFaultPathFileAccessError);
  faulted.foreignOwner = std::move(owner);
  RaiseFault(kFaultPathFileAccessError, kLocationNotAdministratorsOwn);
}

void DeleteFile(std::string_view name, const FileIdentity& measured) {
  TakeInHand(0, name);
  if (name.empty()) {
    RaiseFault(kFaultIllegalFunctionCall, kLocationDeleteEmptyName);
  }
  const std::string dosName = FileNameOf(name, kLocationDeleteName);
  const auto fault = host::Remove(dosName, measured, faulted.hostPath);
  if (fault != 0) {
    faulted.refusal = RefusalBehind(fault);
    RaiseFault(fault, kLocationDeleteRefused);
  }
  faulted = FaultedFile{};
}

FileFaultReport LastFileFault() {
  FileFaultReport report;
  if (!faulted.concerned) {
    return report;
  }
  report.concernsAFile = true;
  report.fileNumber = faulted.fileNumber;
  const bool inSlot = faulted.inSlot && faulted.fileNumber >= 1;
  report.name = inSlot ? openFiles[faulted.fileNumber].name : faulted.name;
  report.hostPath = inSlot ? openFiles[faulted.fileNumber].hostPath : faulted.hostPath;
  const host::Refusal& refusal = faulted.refusal;
  if (refusal.hostError != 0) {
    report.reason = host::ErrorText(refusal.hostError);
  } else {
    report.reason = faulted.rule;
  }
  report.foreignOwner = faulted.foreignOwner;
  report.cause = refusal.cause;
  report.absent = refusal.absent;
  report.causePath = refusal.path;
  report.owner = refusal.owner;
  return report;
}

void ForgetFileFault() {
  faulted = FaultedFile{};
}

std::string LastHostPathOf(TextFile file) {
  if (file.number < 1 || file.number > kHighestFileNumber) {
    return "";
  }
  return openFiles[file.number].hostPath;
}

std::string_view OpenHostPathFromSignal(int fileNumber) {
  if (fileNumber < 1 || fileNumber > kHighestFileNumber ||
      !openFiles[fileNumber].open.load(std::memory_order_acquire)) {
    return "";
  }
  return openFiles[fileNumber].hostPath;
}

}  // namespace wendrop::platform
