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

}  // namespace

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

}  // namespace wendrop::platform
