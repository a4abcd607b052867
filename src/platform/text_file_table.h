#pragma once

// The open-file table of the numbered text files (text_file.h), shared by the files that
// implement them and by no other part of the program: text_file.cc owns the table and the modes,
// text_file_reader.cc reads lines, text_file_output.cc gathers output and hands it over,
// text_file_rows.cc lays out tabs and rows, and text_file_parts.cc cuts a Read file into parts of
// lines and replays a part's output.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fault.h"
#include "host/files.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"

namespace wendrop::platform {

inline constexpr int kHighestFileNumber = 255;
inline constexpr char kEndOfText = 26;  // Ctrl-Z

// A stop from outside hands every file's settled bytes over (HandOverFilesFromSignal), and on
// Windows it does so on a thread of its own while the run goes on. It takes the files' turn and
// never gives it back, so the run holds the turn whenever it changes what the hand-over reads
// of a slot: the handle, the gathered bytes and how many of them are settled. Settling itself
// needs no turn: the count is published after the bytes it covers.
struct FilesTurn {
  FilesTurn() { host::HoldFilesForHandOver(); }
  ~FilesTurn() { host::ReleaseFilesForHandOver(); }
  FilesTurn(const FilesTurn&) = delete;
  FilesTurn& operator=(const FilesTurn&) = delete;
};

struct FileSlot {
  std::atomic<bool> open{false};  // read by the hand-over too
  host::Handle handle = -1;
  std::optional<FileIdentity> identity;  // so that no Write open cuts the file while it is open
  FileMode mode = FileMode::Read;
  std::uint32_t column = 0;  // bytes written since the last line end
  // Read mode: the part of the file's lines the reader is in, and how far the cut has got.
  FilePart part;
  FileCut cut;
  // Write and Append: bytes written but not yet handed to the host. They count as written:
  // every way the run ends hands them over first. `settled` is how many of them belong to
  // finished writes, which is what a signal hands over; it is brought up to `gathered` as each
  // write ends.
  std::unique_ptr<char[]> pending;
  std::size_t gathered = 0;
  std::atomic<std::size_t> settled{0};
  // The DOS name as given and the host path of the file last opened under the number; kept when
  // it is closed, for the report of a fault.
  std::string name;
  std::string hostPath;
};

// The table, indexed by file number; slot 0 is never used.
std::array<FileSlot, kHighestFileNumber + 1>& FileTable();

// How long a Write or Append open waits for another run to finish writing the same file, and
// an open in any mode but Probe for another program that holds the file unshared: long enough
// for any normal run, short enough that a stuck one cannot hold up every later after-call
// event. The program keeps it; SetLockPatience lets a test reach the end of the wait at once.
inline constexpr int kLockPatienceMilliseconds = 60 * 1000;
void SetLockPatience(int milliseconds);

// Notes that the fault about to be raised concerns the file in `slot`, with the host's reason
// when the host's refusal gave that fault.
void NoteFaultOf(const FileSlot& slot, std::int16_t faultNumber);

[[noreturn]] inline void RaiseFaultOf(const FileSlot& slot, std::int16_t faultNumber,
                                      std::int32_t location) {
  NoteFaultOf(slot, faultNumber);
  RaiseFault(faultNumber, location);
}

// Raises the fault the file's lines stop at after the part, if any: about the file in `slot`,
// with the host's reason for a refused read (text_file_parts.cc).
void RaiseFaultOfPart(const FileSlot& slot, const FilePart& part);

// Raises a host's refusal about the file in `slot`.
inline void RaiseIfFault(const FileSlot& slot, std::int16_t faultNumber, std::int32_t location) {
  if (faultNumber != 0) {
    RaiseFaultOf(slot, faultNumber, location);
  }
}

// OpenFile, under the number given: fault 52 for a number outside 1 to 255, 55 for one in use.
// The platform's own tests name their files so.
TextFile OpenFileUnder(int fileNumber, std::string_view name, FileMode mode);

// The slot of an open file, fault 52 when none is open under the number (none is under 0, the
// number of a part's output); for ReadSlot and WriteSlot also fault 54 when the file's mode does
// not suit.
FileSlot& OpenSlot(int fileNumber, std::int32_t location);
FileSlot& ReadSlot(int fileNumber, std::int32_t location);
FileSlot& WriteSlot(int fileNumber, std::int32_t location);

}  // namespace wendrop::platform
