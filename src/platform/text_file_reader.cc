// The line reader of Read files: blocks read from the host, lines found in them.

#include <cstring>
#include <string>

#include "platform/byte_search.h"
#include "platform/fault.h"
#include "platform/host_files.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/text_file_table.h"

namespace wendrop::platform {

namespace {

// Reads the next block once the last is used up. False at the physical end of the file. The
// host may still be writing the log: a line whose CR came last in what it had written has its LF
// dropped when it arrives. Kept out of line, as is a line across blocks, so that the reader's
// path for a line within its block stays small enough to be inlined into the pass.
[[gnu::noinline]] bool ReadNextBlock(FileSlot& slot) {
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

bool AtEndOfText(FileSlot& slot) {
  return !HasNextByte(slot) || slot.block[slot.index] == kEndOfText;
}

// Moves the reader past the line end it stands at: a CR and the LF after it, which may lie in
// the next block. A Ctrl-Z ends the line and stays unread.
void PassLineEnd(FileSlot& slot, char endByte) {
  if (endByte != '\r') {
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
  CheckTextLength(before + end.length, 625);
  const std::string_view part(slot.block.get() + slot.index, end.length);
  slot.index += end.length;
  return part;
}

// A line that does not end in its block, with what ends it: gathered in the slot, block by block.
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
    end = FindLineEnd(slot);
  }
}

}  // namespace

std::string_view ReadLineView(int fileNumber) {
  FileSlot& slot = ReadSlot(fileNumber, 622);
  if (AtEndOfText(slot)) {
    RaiseFault(kFaultInputPastEnd, 624);
  }
  const LineEnd end = FindLineEnd(slot);
  // Most lines lie whole in their block, with what ends them, and are handed out from there. The
  // byte after a CR must lie there too: passing the CR reads it, and reading the next block
  // would write over the line.
  if (end.byte == kEndOfText || (end.byte == '\r' && slot.index + end.length + 1 < slot.fill)) {
    const std::string_view line = TakeToLineEnd(slot, end, 0);
    PassLineEnd(slot, end.byte);
    return line;
  }
  return ReadLineAcrossBlocks(slot, end);
}

std::string ReadLine(int fileNumber) {
  return std::string(ReadLineView(fileNumber));
}

void ReadLine(int fileNumber, std::string& line) {
  line.assign(ReadLineView(fileNumber));
}

bool AtEndOfFile(int fileNumber) {
  return AtEndOfText(ReadSlot(fileNumber, 626));
}

}  // namespace wendrop::platform
