// The line reader of Read files: blocks read from the host, lines found in them.

#include <algorithm>
#include <cstring>
#include <string>

#include "host/files.h"
#include "platform/fault.h"
#include "platform/fault_locations.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/text_file_table.h"

namespace wendrop::platform {

namespace {

// Reads the next block when the last is used up. False at the physical end of the file. The
// host may still be writing the log: a line whose CR came last in what it had written has its LF
// dropped when it arrives. This, like a line across blocks, is kept off the path of a line that
// lies within its block.
[[gnu::noinline]] bool ReadNextBlock(FileSlot& slot) {
  while (slot.index >= slot.fill) {
    RaiseIfFault(slot, host::Read(slot.handle, slot.block.get(), kReadBlockSize, slot.fill),
                 kLocationReadBlockRefused);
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

// Makes sure a Read file's block has a byte at its index.
bool HasNextByte(FileSlot& slot) {
  return slot.index < slot.fill || ReadNextBlock(slot);
}

// Where the line at the reader's index ends within its block: how many bytes come before its CR
// or Ctrl-Z, and which of the two it is; none when the block ends first.
struct LineEnd {
  std::size_t length = 0;
  char byte = '\0';
};

// The first CR among the `available` bytes from `start`.
const char* FindCarriageReturn(const char* start, std::size_t available) {
  return static_cast<const char*>(std::memchr(start, '\r', available));
}

// The first CR or LF among the `available` bytes from `start`. A plain loop: only the setup file
// is read this way, and it is short.
const char* FindCarriageReturnOrLineFeed(const char* start, std::size_t available) {
  const char* const end = start + available;
  const char* const found = std::find_if(start, end, [](char c) { return c == '\r' || c == '\n'; });
  return found != end ? found : nullptr;
}

// Each line-end rule has a reader of its own, so that the callers log's, which runs for every
// line of a large log, does no work for the other.
template <LineEnds kLineEnds>
LineEnd FindLineEnd(const FileSlot& slot) {
  const char* start = slot.block.get() + slot.index;
  const std::size_t available = slot.textEnd - slot.index;
  if constexpr (kLineEnds == LineEnds::CarriageReturn) {
    if (const char* cr = FindCarriageReturn(start, available)) {
      return {static_cast<std::size_t>(cr - start), '\r'};
    }
  } else if (const char* found = FindCarriageReturnOrLineFeed(start, available)) {
    return {static_cast<std::size_t>(found - start), *found};
  }
  return {available, slot.textEnd < slot.fill ? kEndOfText : '\0'};
}

bool AtEndOfText(FileSlot& slot) {
  return !HasNextByte(slot) || slot.block[slot.index] == kEndOfText;
}

// Moves the reader past the line end it stands at: a LF, or a CR and the LF after it, which may
// lie in the next block. A Ctrl-Z ends the line and stays unread.
void PassLineEnd(FileSlot& slot, char endByte) {
  if (endByte != '\r') {
    slot.index += endByte == '\n' ? 1 : 0;
    return;
  }
  ++slot.index;
  if (slot.index == slot.fill && !HasNextByte(slot)) {
    slot.lineFeedMayFollow = true;
  } else if (slot.block[slot.index] == '\n') {
    ++slot.index;
  }
}

// The bytes from the reader's index up to `end`, which the reader moves to; `before` bytes of
// the line were taken already, and the whole may not pass the text limit.
std::string_view TakeToLineEnd(FileSlot& slot, const LineEnd& end, std::size_t before) {
  if (before + end.length > kMaxTextLength) {
    RaiseFaultOf(slot, kFaultStringTooLong, kLocationReadLineTooLong);
  }
  const std::string_view part(slot.block.get() + slot.index, end.length);
  slot.index += end.length;
  return part;
}

// A line that does not end in its block, with what ends it: gathered in the slot, block by block.
template <LineEnds kLineEnds>
[[gnu::noinline]] std::string_view ReadLineAcrossBlocks(FileSlot& slot, LineEnd end) {
  slot.line.clear();
  while (true) {
    slot.line.append(TakeToLineEnd(slot, end, slot.line.size()));
    if (end.byte != '\0') {
      PassLineEnd(slot, end.byte);
      return slot.line;
    }
    if (!HasNextByte(slot)) {
      return slot.line;  // the data ended without a line end
    }
    end = FindLineEnd<kLineEnds>(slot);
  }
}

template <LineEnds kLineEnds>
std::string_view NextLine(FileSlot& slot) {
  if (AtEndOfText(slot)) {
    RaiseFaultOf(slot, kFaultInputPastEnd, kLocationReadPastEnd);
  }
  const LineEnd end = FindLineEnd<kLineEnds>(slot);
  // Most lines lie whole in their block, with what ends them, and are handed out from there. The
  // byte after a CR must lie there too: passing the CR reads it, and reading the next block
  // would write over the line.
  if (end.byte == kEndOfText ||
      (kLineEnds == LineEnds::CarriageReturnOrLineFeed && end.byte == '\n') ||
      (end.byte == '\r' && slot.index + end.length + 1 < slot.fill)) {
    const std::string_view line = TakeToLineEnd(slot, end, 0);
    PassLineEnd(slot, end.byte);
    return line;
  }
  return ReadLineAcrossBlocks<kLineEnds>(slot, end);
}

}  // namespace

std::string_view ReadLineView(int fileNumber) {
  return NextLine<LineEnds::CarriageReturn>(ReadSlot(fileNumber, kLocationReadLineViewFileNumber));
}

std::string ReadLine(int fileNumber) {
  return std::string(ReadLineView(fileNumber));
}

void ReadLine(int fileNumber, std::string& line) {
  line.assign(ReadLineView(fileNumber));
}

std::string ReadLine(int fileNumber, LineEnds lineEnds) {
  FileSlot& slot = ReadSlot(fileNumber, kLocationReadLineFileNumber);
  return std::string(lineEnds == LineEnds::CarriageReturn
                         ? NextLine<LineEnds::CarriageReturn>(slot)
                         : NextLine<LineEnds::CarriageReturnOrLineFeed>(slot));
}

bool AtEndOfFile(int fileNumber) {
  return AtEndOfText(ReadSlot(fileNumber, kLocationAtEndOfFileFileNumber));
}

}  // namespace wendrop::platform
