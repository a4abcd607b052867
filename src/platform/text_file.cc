#include "platform/text_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/byte_search.h"
#include "platform/fault.h"
#include "platform/host_files.h"
#include "platform/number_field.h"
#include "platform/text.h"

namespace wendrop::platform {

namespace {

constexpr int kHighestFileNumber = 255;
constexpr std::size_t kWriteBufferSlack = 8;  // for FillBlanks' last word
constexpr std::size_t kReadBlockSlack = 64;   // for FindCarriageReturn's last 64 bytes
constexpr std::int64_t kAppendSearchLength = 256;
// How long a run waits for another run to finish writing the same file: long enough for any
// normal run, short enough that a stuck one cannot hold up every later after-call event.
constexpr int kLockPatienceMilliseconds = 60 * 1000;
constexpr char kEndOfText = 26;  // Ctrl-Z

// A stop from outside hands every file's settled bytes over (HandOverFilesFromSignal), and on
// Windows it does so on a thread of its own while the run goes on. It takes the files' turn and
// never gives it back, so the run holds the turn whenever it changes what the hand-over reads
// of a slot: the handle, the gathered bytes and how many of them are settled. Settling itself
// needs no turn: the count is published after the bytes it covers.
struct FilesTurn {
  FilesTurn() { HoldFilesForHandOver(); }
  ~FilesTurn() { ReleaseFilesForHandOver(); }
  FilesTurn(const FilesTurn&) = delete;
  FilesTurn& operator=(const FilesTurn&) = delete;
};

struct FileSlot {
  std::atomic<bool> open{false};  // read by the hand-over too
  HostHandle handle = -1;
  FileMode mode = FileMode::Read;
  std::uint32_t column = 0;  // bytes written since the last line end
  // Read mode: the block last read and how far into it the reader is.
  std::unique_ptr<char[]> block;
  std::size_t fill = 0;
  std::size_t index = 0;
  std::size_t textEnd = 0;  // the block's first Ctrl-Z, or `fill`: the reader never passes it
  std::string line;         // a line that runs past the end of its block
  bool lineFeedMayFollow = false;  // the data ended just after a CR
  // Write and Append: bytes written but not yet handed to the host. They count as written:
  // every way the run ends hands them over first. `settled` is how many of them belong to
  // finished writes, which is what a signal hands over; it is brought up to `gathered` as each
  // write ends.
  std::unique_ptr<char[]> pending;
  std::size_t gathered = 0;
  std::atomic<std::size_t> settled{0};
};

std::array<FileSlot, kHighestFileNumber + 1> openFiles;

void ReleaseSlot(FileSlot& slot) {
  slot.open = false;
  slot.handle = -1;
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

void RaiseIfFault(std::int16_t faultNumber, std::int32_t location) {
  if (faultNumber != 0) {
    RaiseFault(faultNumber, location);
  }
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

// Hands the pending bytes to the host. They leave the buffer before the host call, so a signal
// arriving meanwhile cannot hand them over twice; bytes the host refuses are lost, as a write
// that fails is.
std::int16_t FlushPending(FileSlot& slot) {
  const std::size_t size = slot.gathered;
  if (size == 0) {
    return 0;
  }
  const FilesTurn turn;
  slot.settled.store(0, std::memory_order_relaxed);
  slot.gathered = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return HostWrite(slot.handle, slot.pending.get(), size);
}

// Room for `size` more bytes at the end of the gathered output, handing what is gathered to the
// host first when they would not fit; null when they are too many to gather at all. Gathered()
// then counts them in.
char* MakeRoom(FileSlot& slot, std::size_t size, std::int32_t location) {
  if (size > kWriteBufferSize - slot.gathered) {
    RaiseIfFault(FlushPending(slot), location);
  }
  if (size >= kWriteBufferSize) {
    return nullptr;
  }
  return slot.pending.get() + slot.gathered;
}

void Gathered(FileSlot& slot, std::size_t size) {
  slot.gathered += size;
}

// Ends each write: from here on a signal hands its bytes over too.
void Settle(FileSlot& slot) {
  slot.settled.store(slot.gathered, std::memory_order_release);  // the bytes first
}

// Hands over what is gathered and closes the file; gives the first fault of the two.
std::int16_t CloseSlot(FileSlot& slot) {
  const auto flushFault = FlushPending(slot);
  const FilesTurn turn;
  const auto closeFault = HostClose(slot.handle);
  ReleaseSlot(slot);
  return flushFault != 0 ? flushFault : closeFault;
}

// Blanks a word at a time; the buffer's slack takes what the last word writes past them.
void FillBlanks(char* to, std::size_t count) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  for (std::size_t at = 0; at < count; at += sizeof kBlanks) {
    std::memcpy(to + at, &kBlanks, sizeof kBlanks);
  }
}

void WriteBytes(FileSlot& slot, std::string_view bytes, std::int32_t location) {
  char* room = MakeRoom(slot, bytes.size(), location);
  if (room == nullptr) {
    const FilesTurn turn;
    RaiseIfFault(HostWrite(slot.handle, bytes.data(), bytes.size()), location);
    return;
  }
  CopyBytes(room, bytes);
  Gathered(slot, bytes.size());
}

void EndLineIn(FileSlot& slot, std::int32_t location) {
  WriteBytes(slot, "\r\n", location);
  slot.column = 0;
}

void WriteTextIn(FileSlot& slot, std::string_view text, std::int32_t location) {
  WriteBytes(slot, text, location);
  slot.column += static_cast<std::uint32_t>(text.size());
}

// The column TabTo pads to, counted from 0.
std::uint32_t TabTarget(int column) {
  return (column >= 1 && column <= 256) ? static_cast<std::uint32_t>(column - 1) : 0;
}

void TabToIn(FileSlot& slot, int column, std::int32_t location) {
  const std::uint32_t target = TabTarget(column);
  if (slot.column > target) {
    EndLineIn(slot, 612);
  }
  const std::size_t blanks = target - slot.column;
  char* room = MakeRoom(slot, blanks, location);  // at most 255, so there is always room
  FillBlanks(room, blanks);
  Gathered(slot, blanks);
  slot.column = target;
}

bool IsField(const LineItem& item) {
  return !item.fieldPattern.empty();
}

std::size_t ItemWidth(const LineItem& item) {
  return IsField(item) ? NumberFieldWidth(item.fieldPattern, item.fieldValue) : item.text.size();
}

// The widths of a row's items, each told once: a row has a few, and a longer line is told
// again as it is laid out.
constexpr std::size_t kKeptWidths = 16;
using ItemWidths = std::array<std::uint32_t, kKeptWidths>;

// How many bytes WriteItems adds for `items` to a line at `column`.
std::size_t ItemsSize(std::span<const LineItem> items, std::uint32_t column, ItemWidths& widths) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineItem& item = items[i];
    if (item.tabColumn != 0) {
      const std::uint32_t target = TabTarget(item.tabColumn);
      if (column > target) {
        size += 2;  // the line end TabTo writes
        column = 0;
      }
      size += target - column;
      column = target;
    }
    const std::size_t width = ItemWidth(item);
    if (i < kKeptWidths) {
      widths[i] = static_cast<std::uint32_t>(width);
    }
    size += width;
    column += static_cast<std::uint32_t>(width);
  }
  return size;
}

// Makes sure a Read file's block has a byte at its index, reading the next block when the last
// is used up. False at the physical end of the file. The host may still be writing the log: a
// line whose CR came last in what it had written has its LF dropped when it arrives.
bool HasNextByte(FileSlot& slot) {
  while (slot.index >= slot.fill) {
    RaiseIfFault(HostRead(slot.handle, slot.block.get(), kReadBlockSize, slot.fill), 623);
    slot.index = 0;
    if (slot.fill == 0) {
      slot.textEnd = 0;
      return false;
    }
    if (slot.lineFeedMayFollow && slot.block[0] == '\n') {
      slot.index = 1;
    }
    slot.lineFeedMayFollow = false;
    // Looked for once a block, so that each line needs one scan, for its CR.
    const auto* mark =
        static_cast<const char*>(std::memchr(slot.block.get(), kEndOfText, slot.fill));
    slot.textEnd = mark != nullptr ? static_cast<std::size_t>(mark - slot.block.get()) : slot.fill;
  }
  return true;
}

// Where the line at the reader's index ends within its block: how many bytes come before its CR
// or Ctrl-Z, and which of the two it is; none when the block ends first.
struct LineEnd {
  std::size_t length = 0;
  char byte = '\0';
};

// The first CR among the `available` bytes from `start`, which lie in a block: the search may
// look past the end of the block's text, which is why the block has kReadBlockSlack bytes more.
const char* FindCarriageReturn(const char* start, std::size_t available) {
  static_assert(kReadBlockSlack >= kFindBytePadding);
  return FindByteInPadded(start, available, '\r');
}

LineEnd FindLineEnd(const FileSlot& slot) {
  const char* start = slot.block.get() + slot.index;
  const std::size_t available = slot.textEnd - slot.index;
  if (const char* cr = FindCarriageReturn(start, available)) {
    return {static_cast<std::size_t>(cr - start), '\r'};
  }
  return {available, slot.textEnd < slot.fill ? kEndOfText : '\0'};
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
std::int16_t OpenForProbe(const std::string& hostPath, HostHandle& handle) {
  const auto fault = HostOpen(hostPath, HostAccess::ReadWrite, HostCreate::IfAbsent, handle);
  if (fault == 0 || fault == kFaultFileNotFound || fault == kFaultPathNotFound ||
      fault == kFaultBadFileName) {
    return fault;
  }
  if (HostOpen(hostPath, HostAccess::WriteOnly, HostCreate::IfAbsent, handle) == 0 ||
      HostOpen(hostPath, HostAccess::ReadOnly, HostCreate::No, handle) == 0) {
    return 0;
  }
  return fault;
}

// Write and Append files are the run's alone among the runs that write them: the lock is taken
// before anything in the file changes, so two runs at once take turns and neither tears the
// other's output.
std::int16_t OpenForWriting(const std::string& hostPath, FileMode mode, HostHandle& handle) {
  const HostAccess access = mode == FileMode::Write ? HostAccess::WriteOnly : HostAccess::ReadWrite;
  if (const auto fault = HostOpen(hostPath, access, HostCreate::IfAbsent, handle); fault != 0) {
    return fault;
  }
  auto fault = HostLockForWriting(handle, kLockPatienceMilliseconds);
  if (fault == 0) {
    fault = mode == FileMode::Write ? HostCut(handle, 0) : SeekToEndOfText(handle);
  }
  if (fault != 0) {
    HostClose(handle);  // a failed open leaves nothing open under its number
  }
  return fault;
}

std::int16_t OpenInMode(const std::string& hostPath, FileMode mode, HostHandle& handle) {
  switch (mode) {
    case FileMode::Read:
      return HostOpen(hostPath, HostAccess::ReadOnly, HostCreate::No, handle);
    case FileMode::Write:
    case FileMode::Append:
      return OpenForWriting(hostPath, mode, handle);
    case FileMode::Probe:
      return OpenForProbe(hostPath, handle);
  }
  return kFaultBadFileMode;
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

// A DOS file name as the host is asked for it: whole, never cut, so it can name no other file,
// and its letters a to z upper-cased. Faults 64 for an empty name, one with a wildcard and one
// holding a NUL byte, which no host name can; 75 for a name ending in a separator, which names
// a directory.
std::string FileNameOf(std::string_view name, std::int32_t location) {
  if (name.empty() || HasWildcard(name) || name.find('\0') != std::string_view::npos) {
    RaiseFault(kFaultBadFileName, location);
  }
  if (IsSeparator(name.back())) {
    RaiseFault(kFaultPathFileAccessError, location);
  }
  std::string dosName(name);
  for (char& c : dosName) {
    c = static_cast<char>(FoldAsciiCase(static_cast<unsigned char>(c)));
  }
  return dosName;
}

}  // namespace

void OpenFile(int fileNumber, std::string_view name, FileMode mode) {
  const std::string dosName = FileNameOf(name, 615);
  if (fileNumber < 1 || fileNumber > kHighestFileNumber) {
    RaiseFault(kFaultBadFileNumber, 616);
  }
  if (openFiles[fileNumber].open) {
    RaiseFault(kFaultFileAlreadyOpen, 617);
  }
  HostHandle handle = -1;
  RaiseIfFault(OpenInMode(HostPathOf(dosName), mode, handle), 618);
  FileSlot& slot = openFiles[fileNumber];
  const FilesTurn turn;
  ReleaseSlot(slot);
  slot.handle = handle;
  slot.mode = mode;
  if (mode == FileMode::Read) {
    slot.block = std::make_unique<char[]>(kReadBlockSize + kReadBlockSlack);
  } else if (mode == FileMode::Write || mode == FileMode::Append) {
    slot.pending = std::make_unique<char[]>(kWriteBufferSize + kWriteBufferSlack);
  }
  slot.open.store(true, std::memory_order_release);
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

void HandOverFilesFromSignal() {
  HoldFilesForHandOver();  // for good: the process ends after this
  for (FileSlot& slot : openFiles) {
    const std::size_t settled = slot.settled.load(std::memory_order_acquire);
    if (slot.open.load(std::memory_order_acquire) && settled > 0) {
      HostWriteFromSignal(slot.handle, slot.pending.get(), settled);
      slot.settled.store(0, std::memory_order_relaxed);
    }
  }
}

void ReadLine(int fileNumber, std::string& line) {
  FileSlot& slot = ReadSlot(fileNumber, 622);
  if (!HasNextByte(slot) || slot.block[slot.index] == kEndOfText) {
    RaiseFault(kFaultInputPastEnd, 624);
  }
  line.clear();
  while (HasNextByte(slot)) {
    const LineEnd end = FindLineEnd(slot);
    CheckTextLength(line.size() + end.length, 625);
    line.append(slot.block.get() + slot.index, end.length);
    slot.index += end.length;
    if (end.byte == kEndOfText) {
      return;  // a Ctrl-Z ends the line and stays unread
    }
    if (end.byte == '\r') {
      ++slot.index;
      if (!HasNextByte(slot)) {
        slot.lineFeedMayFollow = true;
      } else if (slot.block[slot.index] == '\n') {
        ++slot.index;
      }
      return;
    }
  }
}

std::string_view ReadLineView(int fileNumber) {
  FileSlot& slot = ReadSlot(fileNumber, 622);
  if (!HasNextByte(slot) || slot.block[slot.index] == kEndOfText) {
    RaiseFault(kFaultInputPastEnd, 624);
  }
  const LineEnd end = FindLineEnd(slot);
  // The whole line and what ends it lie in this block, the byte after a CR included.
  if (end.byte == kEndOfText || (end.byte == '\r' && slot.index + end.length + 1 < slot.fill)) {
    CheckTextLength(end.length, 625);
    const std::string_view line(slot.block.get() + slot.index, end.length);
    slot.index += end.length;
    if (end.byte == '\r') {
      slot.index += slot.block[slot.index + 1] == '\n' ? 2 : 1;
    }
    return line;
  }
  ReadLine(fileNumber, slot.line);
  return slot.line;
}

std::string ReadLine(int fileNumber) {
  std::string line;
  ReadLine(fileNumber, line);
  return line;
}

bool AtEndOfFile(int fileNumber) {
  FileSlot& slot = ReadSlot(fileNumber, 626);
  return !HasNextByte(slot) || slot.block[slot.index] == kEndOfText;
}

void WriteText(int fileNumber, std::string_view text) {
  FileSlot& slot = WriteSlot(fileNumber, 627);
  WriteTextIn(slot, text, 628);
  Settle(slot);
}

void EndLine(int fileNumber) {
  FileSlot& slot = WriteSlot(fileNumber, 629);
  EndLineIn(slot, 612);
  Settle(slot);
}

void TabTo(int fileNumber, int column) {
  FileSlot& slot = WriteSlot(fileNumber, 630);
  TabToIn(slot, column, 630);
  Settle(slot);
}

void WriteItems(int fileNumber, std::span<const LineItem> items) {
  FileSlot& slot = WriteSlot(fileNumber, 646);
  ItemWidths widths;
  const std::size_t size = ItemsSize(items, slot.column, widths);
  char* const room = MakeRoom(slot, size, 647);
  if (room == nullptr) {  // a line as long as a block, item by item
    for (const LineItem& item : items) {
      if (item.tabColumn != 0) {
        TabToIn(slot, item.tabColumn, 647);
      }
      WriteTextIn(slot,
                  IsField(item) ? FormatNumberField(item.fieldPattern, item.fieldValue)
                                : std::string(item.text),
                  647);
    }
    Settle(slot);
    return;
  }
  // Laid out in one go: blanks throughout, then the texts and any line ends over them.
  std::memset(room, ' ', size);
  char* at = room;
  std::uint32_t column = slot.column;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineItem& item = items[i];
    if (item.tabColumn != 0) {
      const std::uint32_t target = TabTarget(item.tabColumn);
      if (column > target) {
        *at++ = '\r';
        *at++ = '\n';
        column = 0;
      }
      at += target - column;
      column = target;
    }
    const std::size_t width = i < kKeptWidths ? widths[i] : ItemWidth(item);
    if (IsField(item)) {
      FormNumberField(item.fieldPattern, item.fieldValue, width, at);
    } else {
      CopyBytes(at, item.text);
    }
    at += width;
    column += static_cast<std::uint32_t>(width);
  }
  Gathered(slot, size);
  slot.column = column;
  Settle(slot);
}

void WriteNumber(int fileNumber, std::int64_t value) {
  WriteText(fileNumber, NumberItemText(value));
}

std::int64_t FileLength(int fileNumber) {
  FileSlot& slot = OpenSlot(fileNumber, 636);
  std::int64_t size = 0;
  RaiseIfFault(HostSize(slot.handle, size), 637);
  return size + static_cast<std::int64_t>(slot.gathered);
}

void DeleteFile(std::string_view name) {
  if (name.empty()) {
    RaiseFault(kFaultIllegalFunctionCall, 638);
  }
  HostEntry entry;
  RaiseIfFault(HostLookUp(HostPathOf(FileNameOf(name, 639)), entry), 632);
  if (!entry.isNormalFile) {
    RaiseFault(kFaultPathFileAccessError, 633);
  }
  if (entry.isReadOnly) {
    RaiseFault(kFaultPathFileAccessError, 634);
  }
  RaiseIfFault(HostRemove(entry.path), 635);
}

}  // namespace wendrop::platform
