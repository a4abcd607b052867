// The cut of a Read file into parts and the lines of a part, which hold the rules of a line, and
// the output of parts: gathered by the thread that works on the part, replayed into the file in
// order.

#include "platform/text_file_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "host/errors.h"
#include "host/files.h"
#include "platform/fault_locations.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/text_file_output.h"
#include "platform/text_file_table.h"
#include "scan/byte_search.h"

namespace wendrop::platform {

namespace {

constexpr std::size_t kFirstOutputCapacity = 64 * 1024;

std::size_t partOutputLimit = SIZE_MAX;

// Where the part is cut: after the last line end that is whole, a LF (alone or after its CR) or
// a CR whose next byte has been read and is no LF. A CR that came last is left with its line for
// the next read, which tells whether a LF follows and whether the line can be read at all. 0
// when there is no such line end.
std::size_t CutAfterLastLineEnd(const char* bytes, std::size_t filled) {
  std::size_t at = filled > 0 && bytes[filled - 1] == '\r' ? filled - 1 : filled;
  while (at-- > 0) {
    if (bytes[at] == '\r' || bytes[at] == '\n') {
      return at + 1;
    }
  }
  return 0;
}

// The length of the line that the bytes carried to the next part begin, as the reader measures
// it against the text limit: without a CR that ends them.
std::size_t CarriedLineLength(const char* bytes, std::size_t size) {
  return size > 0 && bytes[size - 1] == '\r' ? size - 1 : size;
}

// The part's lines are the bytes before `end`; a fault, or `last`, ends the file's lines there.
bool EndPart(FilePart& part, std::size_t end, RuntimeFault endFault, bool faultInLine, bool last) {
  part.end = end;
  part.endFault = endFault;
  part.faultInLine = faultInLine;
  part.last = last || endFault.faultNumber != 0;
  return true;
}

}  // namespace

FileCut CutFromStart(TextFile file, std::size_t readSize) {
  return FileCut{ReadSlot(file.number, kLocationReadInPartsFileNumber).handle, readSize};
}

// Each read is one the line reader would make, and so is each read after the data seemed to end:
// the cut goes on as far as the line reader would have.
bool CutNextPart(FileCut& cut, FilePart& part) {
  char* const bytes = part.bytes.get();
  std::size_t filled = cut.carriedSize;
  if (filled > 0) {
    std::memmove(bytes, cut.carried, filled);  // from the part before, or from this one
  }
  cut.carried = nullptr;
  cut.carriedSize = 0;
  part.next = 0;
  part.lineEnds = scan::LineEndSearch{};
  part.endHostError = 0;
  for (;;) {
    std::size_t got = 0;
    if (const auto fault = host::Read(cut.handle, bytes + filled, cut.readSize, got); fault != 0) {
      part.endHostError = host::TakeRefusal().hostError;
      return EndPart(part, 0, RuntimeFault{fault, kLocationReadBlockRefused}, filled > 0, true);
    }
    if (got == 0) {
      if (filled == 0) {
        EndPart(part, 0, {}, false, false);
        return false;
      }
      // The line the data ended in is ended there, and the next read starts a line.
      cut.lineFeedMayFollow = bytes[filled - 1] == '\r';
      return EndPart(part, filled, {}, false, false);
    }
    if (cut.lineFeedMayFollow && bytes[filled] == '\n') {
      std::memmove(bytes + filled, bytes + filled + 1, --got);
    }
    cut.lineFeedMayFollow = false;
    if (const void* mark = std::memchr(bytes + filled, kEndOfText, got)) {
      return EndPart(part, static_cast<std::size_t>(static_cast<const char*>(mark) - bytes), {},
                     false, true);
    }
    filled += got;
    const std::size_t end = CutAfterLastLineEnd(bytes, filled);
    if (CarriedLineLength(bytes + end, filled - end) > kMaxTextLength) {
      return EndPart(part, end, RuntimeFault{kFaultStringTooLong, kLocationReadLineTooLong}, true,
                     true);
    }
    if (end > 0) {
      cut.carried = bytes + end;  // the part keeps its bytes until the next is cut
      cut.carriedSize = filled - end;
      return EndPart(part, end, {}, false, false);
    }
  }
}

void SetPartOutputLimit(std::size_t size) {
  partOutputLimit = size;
}

bool EndPartAtLongLine(FilePart& part) {
  part.end = part.next;
  part.endFault = RuntimeFault{kFaultStringTooLong, kLocationReadLineTooLong};
  part.faultInLine = true;
  part.last = true;
  return false;
}

void RewindPart(FilePart& part) {
  part.next = 0;
  part.lineEnds = scan::LineEndSearch{};
}

void RaiseFaultOfPart(const FileSlot& slot, const FilePart& part) {
  if (part.endFault.faultNumber == 0) {
    return;
  }
  if (part.endHostError != 0) {
    // The refusal, taken where the part was cut, is the run's last one again.
    host::FaultForError(part.endHostError, part.endFault.faultNumber);
  }
  RaiseFaultOf(slot, part.endFault.faultNumber, part.endFault.location);
}

void RaiseEndOfPart(TextFile file, const FilePart& part) {
  RaiseFaultOfPart(FileTable()[file.number], part);  // the file the part was cut from
}

// --- The output's side ---------------------------------------------------------------------

namespace {

// Room in the output for `size` more bytes after the gathered ones, keeping those.
char* GrowPartOutput(PartOutput& output, std::size_t size) {
  const std::size_t gathered = output.gathered;
  if (gathered + size > output.capacity) {
    if (gathered + size > partOutputLimit) {
      throw std::bad_alloc();
    }
    // Never past the limit, so that bytes written into the room left (as a formed row is) stay
    // within it too.
    const std::size_t capacity = std::min(
        std::max({kFirstOutputCapacity, 2 * output.capacity, gathered + size}), partOutputLimit);
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (gathered > 0) {
      std::memcpy(bytes.get(), output.bytes.get(), gathered);
    }
    output.bytes = std::move(bytes);
    output.capacity = capacity;
  }
  return output.bytes.get() + gathered;
}

}  // namespace

TextFile StartPartOutput(PartOutput& output) {
  output.size = 0;
  output.gathered = 0;
  output.column = 0;
  output.writes.clear();
  output.current = PartWrite{};
  output.firstDirect = kNoDirectWrite;
  output.nextWrite = 0;
  output.nextByte = 0;
  TextFile file;
  file.partOutput = &output;
  return file;
}

void MarkPartOutput(PartOutput& output, std::uint32_t line) {
  output.current.line = line;
}

char* MakeRoom(PartOutput& output, std::size_t size, std::int32_t location) {
  if (output.current.roomLocation == 0) {
    output.current.roomLocation = location;
  }
  if (size >= kWriteBufferSize) {
    return nullptr;  // as in the file itself: a write this long goes to the host at once
  }
  return GrowPartOutput(output, size);
}

void Gathered(PartOutput& output, std::size_t size) {
  output.gathered += size;
}

void WriteBytes(PartOutput& output, std::string_view bytes, std::int32_t location) {
  char* room = MakeRoom(output, bytes.size(), location);
  if (room == nullptr) {
    room = GrowPartOutput(output, bytes.size());
    output.current.directLocation = location;
  }
  scan::CopyBytes(room, bytes);
  Gathered(output, bytes.size());
}

void Settle(PartOutput& output) {
  PartWrite& write = output.current;
  write.end = static_cast<std::uint32_t>(output.gathered);
  write.column = output.column;
  if (write.directLocation != 0 && output.firstDirect == kNoDirectWrite) {
    output.firstDirect = output.writes.size();
  }
  output.writes.push_back(write);
  output.size = output.gathered;
  write.roomLocation = 0;
  write.directLocation = 0;
}

std::optional<std::uint32_t> GatherPartOutput(TextFile file, PartOutput& output) {
  FileSlot& slot = WriteSlot(file.number, kLocationGatherPartOutputFileNumber);
  // The writes before the next that is too long to gather, as far as they fit in what is left
  // of the gathered block, go in at once, as one copy. Their ends only grow, so the last that
  // fits is found by halving: the hand-over reads a few of the part's records, not each, and
  // the rest stay in the cache of the worker that writes the next part's records over them.
  const std::vector<PartWrite>& writes = output.writes;
  std::size_t limit = writes.size();
  if (output.firstDirect != kNoDirectWrite) {
    limit = output.nextWrite <= output.firstDirect ? output.firstDirect : output.nextWrite;
    while (limit < writes.size() && writes[limit].directLocation == 0) {
      ++limit;
    }
  }
  const std::size_t most = output.nextByte + (kWriteBufferSize - slot.gathered);
  const auto fitting =
      std::upper_bound(writes.begin() + static_cast<std::ptrdiff_t>(output.nextWrite),
                       writes.begin() + static_cast<std::ptrdiff_t>(limit), most,
                       [](std::size_t end, const PartWrite& write) { return end < write.end; });
  const auto last = static_cast<std::size_t>(fitting - writes.begin());
  if (last > output.nextWrite) {
    const std::size_t size = writes[last - 1].end - output.nextByte;
    if (size > 0) {
      std::memcpy(slot.pending.get() + slot.gathered, output.bytes.get() + output.nextByte, size);
    }
    Gathered(slot, size);
    slot.column = output.writes[last - 1].column;
    Settle(slot);
    output.nextWrite = last;
    output.nextByte += size;
  }
  if (last == output.writes.size()) {
    return std::nullopt;
  }
  return output.writes[last].line;
}

void GatherNextPartWrite(TextFile file, PartOutput& output) {
  FileSlot& slot = WriteSlot(file.number, kLocationGatherNextPartWriteFileNumber);
  const PartWrite& write = output.writes[output.nextWrite];
  const std::string_view bytes(output.bytes.get() + output.nextByte, write.end - output.nextByte);
  char* const room = MakeRoom(slot, bytes.size(), write.roomLocation);
  if (room != nullptr) {
    scan::CopyBytes(room, bytes);
    Gathered(slot, bytes.size());
  } else {
    const FilesTurn turn;
    RaiseIfFault(slot, host::Write(slot.handle, bytes.data(), bytes.size()), write.directLocation);
  }
  slot.column = write.column;
  Settle(slot);
  ++output.nextWrite;
  output.nextByte = write.end;
}

}  // namespace wendrop::platform
