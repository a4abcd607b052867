// The line reader of Read files: the file's lines, cut into parts as the host gives them
// (text_file_parts.h), handed out one at a time from the part they lie in.

#include <string>
#include <string_view>

#include "fault.h"
#include "platform/fault_locations.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"
#include "platform/text_file_table.h"

namespace wendrop::platform {

namespace {

// Cuts on once the lines of the file's part are used up. True once a line is next, or a fault
// inside one (a line past the text limit, a read refused once the line had begun), which reading
// the line raises; false at the end of the text. A refused read that no line had begun raises
// here. Kept off the path of a line that lies within the part.
[[gnu::noinline]] bool CutOnToALine(FileSlot& slot) {
  FilePart& part = slot.part;
  while (part.next >= part.end) {
    if (part.endFault.faultNumber != 0) {
      if (part.faultInLine) {
        return true;
      }
      RaiseFaultOfPart(slot, part);
    }
    if (part.last || !CutNextPart(slot.cut, part)) {
      return false;
    }
  }
  return true;
}

bool AtEndOfText(FileSlot& slot) {
  return slot.part.next >= slot.part.end && !CutOnToALine(slot);
}

[[gnu::noinline]] std::string_view LineOfNextPart(FileSlot& slot) {
  std::string_view line;
  for (;;) {
    if (!CutOnToALine(slot)) {
      RaiseFaultOf(slot, kFaultInputPastEnd, kLocationReadPastEnd);
    }
    if (NextLineOfPart(slot.part, line)) {
      return line;
    }
    RaiseFaultOfPart(slot, slot.part);
  }
}

std::string_view NextLine(FileSlot& slot) {
  std::string_view line;
  if (NextLineOfPart(slot.part, line)) {
    return line;
  }
  return LineOfNextPart(slot);
}

}  // namespace

std::string_view ReadLineView(TextFile file) {
  return NextLine(ReadSlot(file.number, kLocationReadLineViewFileNumber));
}

std::string ReadLine(TextFile file) {
  return std::string(NextLine(ReadSlot(file.number, kLocationReadLineFileNumber)));
}

void ReadLine(TextFile file, std::string& line) {
  line.assign(NextLine(ReadSlot(file.number, kLocationReadLineFileNumber)));
}

FilePart& PartBeingRead(TextFile file) {
  return ReadSlot(file.number, kLocationPartBeingReadFileNumber).part;
}

bool AtEndOfFile(TextFile file) {
  return AtEndOfText(ReadSlot(file.number, kLocationAtEndOfFileFileNumber));
}

}  // namespace wendrop::platform
