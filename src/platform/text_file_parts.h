#pragma once

// Numbered text files in parts, so that the lines of a large file can be worked on by several
// threads while what they write reaches its file in the order of the lines, byte for byte as one
// thread reading line by line would write it. Two pieces, neither with a thread of its own; the
// pass in parts (driver/parallel_pass.h) runs them on its threads.
//
// The cut: the next part of whole lines from a Read file, read in the blocks the line reader
// reads, and where the file's lines stop after it, with what fault. A part ends after a whole
// line end, a LF or a CR whose next byte has been read, so no line and no CR LF is split between
// two parts. The rules of a line are written here once: the line reader (text_file_reader.cc)
// takes its lines from parts that the same cut makes, so the lines of the parts, in order, are
// the lines ReadLineView gives, and they stop where ReadLineView raises a fault (a line past the
// text limit, a read the host refuses). A file that grows while it is read is read on as the
// host gives it.
//
// A part's output: a value of its own (StartPartOutput) that the text writers write to as they
// write to a Write file, with the same calls, starting at the start of a line, so that a worker
// hands a step its part's output where the run's own thread hands it the file. The output keeps
// the bytes and each write; replayed in order (GatherPartOutput), the writes go into the file as
// if made there and then: the file is handed to the host at the same bytes, and a refusal raises
// the same fault at the same place. Each write carries the line of its part it was made for
// (MarkPartOutput), so the caller can show how far it had got when the file needs the host.
// The output grows as it is written; a write it has no memory for raises std::bad_alloc, and
// the part's output is then not to be handed over.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fault.h"
#include "host/files.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "scan/byte_search.h"

namespace wendrop::platform {

// --- The cut ---------------------------------------------------------------------------------

// The most bytes a part holds: a line carried over from the read before, with its CR, and a read
// of `readSize` bytes.
constexpr std::size_t PartBytesFor(std::size_t readSize) {
  return kMaxTextLength + 1 + readSize;
}

// A part of a Read file's lines, in bytes of its own, and where the file's lines stop after them.
struct FilePart {
  std::unique_ptr<char[]> bytes;  // PartBytesFor(the cut's read size)
  std::size_t end = 0;            // the part's lines are the bytes before it
  std::size_t next = 0;           // where NextLineOfPart goes on
  scan::LineEndSearch lineEnds;   // where the lines from `next` on end, as far as marked
  RuntimeFault endFault;     // the fault the file's lines stop at, after this part's; 0 for none
  int endHostError = 0;      // the host's code behind it, when a refused read gave it
  bool faultInLine = false;  // the fault came inside a line: past the limit, or a read refused
                             // once the line had begun
  bool last = false;         // no part follows: a Ctrl-Z ended the text, or a fault its lines
};

// How far the cut of a Read file has got. Each part's bytes must stay as they are until the next
// part is cut, which takes the start of a line the part could not end from there.
struct FileCut {
  host::Handle handle = -1;
  std::size_t readSize = 0;
  const char* carried = nullptr;
  std::size_t carriedSize = 0;
  bool lineFeedMayFollow = false;  // the data ended just after a CR
};

// The cut of the Read file from its first byte, of which nothing may have been read yet, in reads
// of `readSize` bytes. Fault 52 when nothing is open under the file's number, 54 for a file of
// another mode.
FileCut CutFromStart(TextFile file, std::size_t readSize);
// Cuts the next part of whole lines of the file into `part`, reading on from where the cut
// stands: the bytes the host gives, in reads of the cut's read size, up to the last whole line
// end. False, with the part empty, when the data is at its end with no line begun; a later cut
// reads on, as the host may still be writing the file. A part that carries a fault, or ends at a
// Ctrl-Z, is the last. The cut touches only the file's handle, so it may run on any thread.
bool CutNextPart(FileCut& cut, FilePart& part);

// Ends the part's lines before its next one, which is past the text limit, with fault 15.
bool EndPartAtLongLine(FilePart& part);

// The next line of the part without its line end, viewing the part's bytes; false after the
// last. A line past the text limit is none: the part's lines stop there with fault 15. Every
// line of a log goes through here, so it is written in line.
inline bool NextLineOfPart(FilePart& part, std::string_view& line) {
  if (part.next >= part.end) {
    return false;
  }
  const char* const bytes = part.bytes.get();
  const std::size_t lineEnd =
      scan::NextLineEnd(part.lineEnds, std::string_view(bytes, part.end), part.next);
  if (lineEnd - part.next > kMaxTextLength) {
    return EndPartAtLongLine(part);
  }
  line = std::string_view(bytes + part.next, lineEnd - part.next);
  part.next = lineEnd;
  if (lineEnd < part.end) {
    // A LF right after a CR belongs to that line end.
    const bool crLf =
        bytes[lineEnd] == '\r' && lineEnd + 1 < part.end && bytes[lineEnd + 1] == '\n';
    part.next += crLf ? 2 : 1;
  }
  return true;
}
// The part's lines again from its first, for a thread that takes them over from another.
void RewindPart(FilePart& part);
// The part of a Read file's lines that ReadLineView reads from, for a pass over every line:
// NextLineOfPart on it takes the file's next lines as ReadLineView would, without the file's
// own steps for each, until it gives false, and ReadLineView and AtEndOfFile go on after the
// last line it took, cutting the next part and raising what the file's lines stop at. Good
// while the file is open. Fault 52 when nothing is open under the file's number, 54 for a file
// of another mode.
FilePart& PartBeingRead(TextFile file);
// Raises the fault the file's lines stop at after this part, if any, as ReadLineView would have
// raised it: about the Read file the part was cut from, with the host's reason for a refused
// read.
void RaiseEndOfPart(TextFile file, const FilePart& part);

// --- A part's output -------------------------------------------------------------------------

// One write into a part's output.
inline constexpr std::size_t kNoDirectWrite = SIZE_MAX;
struct PartWrite {
  // Where its bytes end in the output; they start where the write before it ends. A part's few
  // hundred KiB of lines give at most a row each, so its output is far below 4 GiB.
  std::uint32_t end = 0;
  std::uint32_t column = 0;         // the file's column after it
  std::uint32_t line = 0;           // the line of the part it was made for
  std::int32_t roomLocation = 0;    // where gathering it raises when the host refuses
  std::int32_t directLocation = 0;  // for a write too long to gather: where it goes to the host
                                    // at once; 0 for one that is gathered
};

struct PartOutput {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
  std::size_t gathered = 0;  // the bytes written
  std::size_t size = 0;      // the bytes of the finished writes
  std::uint32_t column = 0;  // the bytes written since the last line end
  std::vector<PartWrite> writes;
  PartWrite current;                         // the write being made: its line and locations
  std::size_t firstDirect = kNoDirectWrite;  // the first write too long to gather, if any
  // How far the hand-over has got.
  std::size_t nextWrite = 0;
  std::size_t nextByte = 0;
};

// The most bytes a part's output may hold, as if memory ran out past them: the tests' way to run
// a worker short of memory. None by default.
void SetPartOutputLimit(std::size_t size);

// Empties the part's output, at the start of a line, and gives the value that writes there.
TextFile StartPartOutput(PartOutput& output);
// The line of the part the next writes are made for.
void MarkPartOutput(PartOutput& output, std::uint32_t line);

// Gathers the part's writes into the Write file, in order, up to the first that needs the
// gathered bytes handed to the host first; gives that write's line, or none once every write of
// the part is in. GatherNextPartWrite then takes that write in, handing over as the write itself
// would have and raising what it would have raised.
std::optional<std::uint32_t> GatherPartOutput(TextFile file, PartOutput& output);
void GatherNextPartWrite(TextFile file, PartOutput& output);

}  // namespace wendrop::platform
