// The line reader of Read files: blocks read from the host, lines found in them.

#include <cstring>
#include <string>
#include <string_view>

#include "fault.h"
#include "host/files.h"
#include "platform/fault_locations.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/text_file_table.h"
#include "scan/byte_search.h"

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
    // Looked for once a block, so that each line needs one scan, for its CR or LF.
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

// Where the line at the reader's index ends within its block: how many bytes come before its CR,
// LF or Ctrl-Z, and which of the three it is; none when the block ends first.
struct LineEnd {
  std::size_t length = 0;
  char byte = '\0';
};

LineEnd FindLineEnd(const FileSlot& slot) {
  const std::string_view text(slot.block.get() + slot.index, slot.textEnd - slot.index);
  const std::size_t length = scan::LengthBeforeLineEnd(text);
  if (length < text.size()) {
    return {length, text[length]};
  }
  return {length, slot.textEnd < slot.fill ? kEndOfText : '\0'};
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

std::string_view NextLine(FileSlot& slot) {
  if (AtEndOfText(slot)) {
    RaiseFaultOf(slot, kFaultInputPastEnd, kLocationReadPastEnd);
  }
  const LineEnd end = FindLineEnd(slot);
  // Most lines lie whole in their block, with what ends them, and are handed out from there. The
  // byte after a CR must lie there too: passing the CR reads it, and reading the next block
  // would write over the line.
  if (end.byte == '\n' || end.byte == kEndOfText ||
      (end.byte == '\r' && slot.index + end.length + 1 < slot.fill)) {
    const std::string_view line = TakeToLineEnd(slot, end, 0);
    PassLineEnd(slot, end.byte);
    return line;
  }
  return ReadLineAcrossBlocks(slot, end);
}

}  // namespace

std::string_view ReadLineView(int fileNumber) {
  return NextLine(ReadSlot(fileNumber, kLocationReadLineViewFileNumber));
}

std::string ReadLine(int fileNumber) {
  return std::string(NextLine(ReadSlot(fileNumber, kLocationReadLineFileNumber)));
}

void ReadLine(int fileNumber, std::string& line) {
  line.assign(NextLine(ReadSlot(fileNumber, kLocationReadLineFileNumber)));
}

bool AtEndOfFile(int fileNumber) {
  return AtEndOfText(ReadSlot(fileNumber, kLocationAtEndOfFileFileNumber));
}

}  // namespace wendrop::platform
