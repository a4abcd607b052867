#pragma once

// A Read file read ahead in parts, and a Write file given the output of parts, so that the lines
// of a large file can be worked on by several threads while what they write reaches its file in
// the order of the lines, byte for byte as one thread reading line by line would write it.
//
// Reading: a thread of its own reads the file from its first byte, in the blocks ReadLineView
// reads, and cuts what it has read into parts of whole lines. A part ends after a whole line end,
// a LF or a CR whose next byte has been read, so no line and no CR LF is split between two
// parts. The lines of the parts, in order, are the lines ReadLineView would give, and they stop
// where ReadLineView would raise a fault (a line past the text limit, a read the host refuses):
// the part whose lines stop there carries that fault, and no part follows it. A file that grows
// or shrinks while it is read is read as ReadLineView reads it.
//
// Each part goes to one worker (TakePartToWork), comes back in order once worked
// (TakeWorkedPart) for its output to go to the file, and is then released to be read into again.
// The parts are a ring of `partsInFlight`, so the memory stays the same whatever the file's size.
//
// Writing: a thread that binds a Write file to a part (BindPartOutput) writes to the part's
// output instead, with the same calls, starting at the start of a line. The output keeps the
// bytes and each write; handed over in order (GatherPartOutput), the writes go into the file as
// if made there and then: the file is handed to the host at the same bytes, and a refusal raises
// the same fault at the same place. Each write carries the line of its part it was made for
// (MarkPartOutput), so the caller can show how far it had got when the file needs the host.
// The output grows as it is written; a write it has no memory for raises std::bad_alloc, and
// the part's output is then not to be handed over.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "host/threads.h"
#include "platform/fault.h"
#include "platform/text.h"

namespace wendrop::platform {

// One write into a part's output.
struct PartWrite {
  std::uint32_t size = 0;
  std::uint32_t column = 0;         // the file's column after it
  std::uint32_t line = 0;           // the line of the part it was made for
  std::int32_t roomLocation = 0;    // where gathering it raises when the host refuses
  std::int32_t directLocation = 0;  // for a write too long to gather: where it goes to the host
                                    // at once; 0 for one that is gathered
};

struct PartOutput {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
  std::size_t size = 0;  // the bytes of the finished writes
  std::vector<PartWrite> writes;
  PartWrite current;  // the write being made: its line and locations
  // How far the hand-over has got.
  std::size_t nextWrite = 0;
  std::size_t nextByte = 0;
};

enum class PartStage { Free, Read, Working, Worked };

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
  RuntimeFault endFault;     // the fault the file's lines stop at, after this part's; 0 for none
  int endHostError = 0;      // the host's code behind it, when a refused read gave it
  bool faultInLine = false;  // the fault came inside a line: past the limit, or a read refused
                             // once the line had begun
  bool last = false;         // no part follows: a Ctrl-Z ended the text, or a fault its lines

  // The ring's own, while the ring of parts lives here.
  std::uint64_t sequence = 0;  // the file's parts count from 0
  PartStage stage = PartStage::Free;
  PartOutput output;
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

// The cut of the Read file under the number from its first byte, of which nothing may have been
// read yet, in reads of `readSize` bytes. Fault 52 when nothing is open under the number, 54 for
// a file of another mode.
FileCut CutFromStart(int fileNumber, std::size_t readSize);
// Cuts the next part of whole lines of the file into `part`, reading on from where the cut
// stands: the bytes the host gives, in reads of the cut's read size, up to the last whole line
// end, a LF or a CR whose next byte has been read. False, with the part empty, when the data
// is at its end with no line begun; a later cut reads on, as the host may still be writing the
// file. A part that carries a fault, or ends at a Ctrl-Z, is the last.
bool CutNextPart(FileCut& cut, FilePart& part);

// The next line of the part without its line end, viewing the part's bytes; false after the
// last. A line past the text limit is none: the part's lines stop there with fault 15.
bool NextLineOfPart(FilePart& part, std::string_view& line);
// The part's lines again from its first, for a thread that takes them over from another.
void RewindPart(FilePart& part);

// --- The ring of parts -------------------------------------------------------------------------

// The parts of one file and the reader's thread. The counts and stages change under `mutex`.
struct FileParts {
  int fileNumber = 0;
  FileCut cut;
  std::vector<FilePart> ring;
  std::mutex mutex;
  std::condition_variable partRead;      // for the workers
  std::condition_variable partWorked;    // for the hand-over
  std::condition_variable partReleased;  // for the reader
  std::uint64_t partsRead = 0;
  std::uint64_t partsTaken = 0;
  std::uint64_t partsHandedOver = 0;
  bool readingEnded = false;  // no part follows those read
  bool stopping = false;
  host::Thread reader;
};

// The bytes of the file read at once, as ReadLineView reads them; SetPartReadSize makes them
// fewer, so that the tests can cut a small file into many parts.
void SetPartReadSize(std::size_t size);
// The most bytes a part's output may hold, as if memory ran out past them: the tests' way to run
// a worker short of memory. None by default.
void SetPartOutputLimit(std::size_t size);

// Makes the ring of parts for the Read file under the number, of which nothing may have been
// read yet; false, with no part kept, when their memory cannot be had. That is no fault: the
// file can still be read line by line. Fault 52 when nothing is open under the number, 54 for
// a file of another mode.
bool MakeParts(int fileNumber, FileParts& parts, std::size_t partsInFlight);
// Starts reading the file into the parts on a thread of its own; false when the host gives no
// thread, and then nothing of the file is read.
bool StartReadingInParts(FileParts& parts);
// Ends the reading, whether or not every part was read, and waits for the reader: a part taken
// or to be taken gives none after this. Nothing is left to do once it returns.
void StopReadingInParts(FileParts& parts);

// The next part to work on, in order; null once there is none or the reading stops.
FilePart* TakePartToWork(FileParts& parts);
void FinishPartWork(FileParts& parts, FilePart& part);
// The next part in order once it is worked; null once there is none or the reading stops.
FilePart* TakeWorkedPart(FileParts& parts);
// After its output is handed over: the part is read into again.
void ReleasePart(FileParts& parts, FilePart& part);

// Raises the fault the file's lines stop at after this part, if any, as ReadLineView would have
// raised it: about the file, with the host's reason for a refused read.
void RaiseEndOfPart(const FileParts& parts, const FilePart& part);

// From here on this thread's writes to the Write file under the number go to the part's output,
// which starts empty at the start of a line, until UnbindPartOutput.
void BindPartOutput(int fileNumber, FilePart& part);
// The line of the part the next writes are made for.
void MarkPartOutput(std::uint32_t line);
void UnbindPartOutput();

// Gathers the part's writes into the file under the number, in order, up to the first that needs
// the gathered bytes handed to the host first; gives that write's line, or none once every
// write of the part is in. GatherNextPartWrite then takes that write in, handing over as the
// write itself would have and raising what it would have raised.
std::optional<std::uint32_t> GatherPartOutput(int fileNumber, FilePart& part);
void GatherNextPartWrite(int fileNumber, FilePart& part);

}  // namespace wendrop::platform
