#pragma once

// The pass over a large callers log on several threads: the one unit of the program with
// threads, a lock and condition variables. Three kinds of thread share one ring of parts:
//
//   - the reader, on a thread of its own, cuts the log into parts of whole lines
//     (platform::CutNextPart), each into the next free slot of the ring, in the log's order;
//   - the workers, one for each processor the program may use (at most kMostPassWorkers), each
//     take the next part read, classify its lines and tally what they do to the call number as
//     if the part started at 0. The one serial fact, the call number a part starts at, is the
//     sum of the tallies before it, so each part's start is known as soon as the parts before it
//     are tallied; the worker then writes the part's rows, with their right numbers and colours,
//     into the slot's output (platform::PartOutput);
//   - the run's own thread, the hand-over, takes the worked parts in the log's order, hands
//     their output to the bulletin, shows the line count a part at a time, raises each part's
//     fault in its place, once everything before it is written, and frees the slot.
//
// What the pass needs beyond the pass line by line is had before the log's first byte is read:
// the ring's memory, the reader's thread and at least one worker. A host that refuses any of them
// (the account's limit of processes, an address-space limit) leaves the pass to be made line by
// line. A worker that has no memory for a part's rows leaves the part to the hand-over, which
// takes its lines as the pass line by line takes them.
//
// Precondition: the pass's threads start and end with every stop held (platform::StopsHeld),
// so that they keep every stop blocked for good and a stop is always handled on the run's own
// thread, where the files and the screen change; and a stop that ended the process while a
// thread was being started or joined could find the thread library halfway through its own
// bookkeeping. StartReading and the starting of workers are therefore called with stops held,
// and so is StopRing.
//
// Memory: the ring has a slot for each worker and kPartsBeyondWorkers more, at most
// kMostPartsInFlight. A slot holds a part of at most platform::PartBytesFor(read size) bytes of
// the log (288 KiB with the reads of a run) and the part's rows, about 120 bytes for each listed
// call in it (the row and the record of its two writes), in an output that grows by doubling.
// So the pass's memory is set by the ring's size and a part's rows, not by the log's size: on
// the benchmark's logs about 700 KiB a slot, under 9 MiB for the ring and 13 MiB for the run.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "driver/callers_pass.h"
#include "host/threads.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"
#include "setup/setup_file.h"

namespace wendrop::driver {

// A log shorter than this is read line by line: a board's daily log of a few kilobytes pays
// nothing for threads, and below about this size the threads cost more than they save.
inline constexpr std::int64_t kSmallestLogInParts = 4 * 1024 * 1024;
// Beyond this many workers the pass waits for its reads and writes anyway, and each worker
// costs memory.
inline constexpr int kMostPassWorkers = 8;
// Parts read ahead of the workers, or worked and waiting for the hand-over: enough to even out
// parts that take longer than others.
inline constexpr int kPartsBeyondWorkers = 4;
inline constexpr int kMostPartsInFlight = kMostPassWorkers + kPartsBeyondWorkers;

// The workers for the pass over the callers log: none for a small log or a host that gives the
// program one processor, else one for each processor, at most kMostPassWorkers.
int PassWorkersFor(platform::TextFile callersLog);

// ProcessCallersLog with up to `workers` threads of its own, 1 to kMostPassWorkers; none, with
// nothing of the log read and nothing written, when the host gives too few threads or too
// little memory for the parts.
std::optional<std::int16_t> ProcessCallersLogInParts(const setup::SetupConfig& config,
                                                     const PassFiles& files, int workers);

// --- The ring of parts, which the pass's threads share; its tests drive it directly ----------

enum class PartStage { Free, Read, Working, Worked };

// What one part does to the counters, and the call number it starts at once that is known.
struct PartTally {
  // The worker's until it hands the tally to the serial step (StartOfPart); read only after.
  std::uint64_t lines = 0;
  std::int16_t calls = 0;
  // The worker's, then the hand-over's. The worker had no memory for the part's rows: the
  // hand-over takes the part's lines itself. `raised` is what the worker raised, to be raised
  // in its place in the log.
  bool rowsLeftOut = false;
  std::exception_ptr raised;
  // Under the ring's lock: set by whichever worker moves the serial step on.
  bool tallied = false;
  bool started = false;
  std::int16_t startCallNumber = 0;
};

// One slot of the ring. Its stage and sequence change under the ring's lock. The rest belongs to
// the thread whose turn the stage gives, the reader's while the slot is free, a worker's while
// it is read and worked, the hand-over's once it is worked; each takes the slot over under the
// lock, which orders the writes of the thread before.
struct PartSlot {
  PartStage stage = PartStage::Free;  // under the lock
  std::uint64_t sequence = 0;         // under the lock: the log's parts count from 0
  platform::FilePart part;            // the part's bytes and lines
  PartTally tally;
  platform::PartOutput output;  // the part's rows, for the hand-over to replay
};

// The ring and the one lock. The slots are made before any thread starts and stay as they are
// until every thread is joined.
struct PartRing {
  std::vector<PartSlot> slots;
  platform::FileCut cut;  // the reader's alone
  host::Thread reader;    // started and joined by the run's thread

  // State below is protected by `lock`.
  std::mutex lock;
  std::condition_variable partRead;      // wakes the workers: a part to take, or the end
  std::condition_variable partStarted;   // wakes the workers waiting for their part's start
  std::condition_variable partWorked;    // wakes the hand-over
  std::condition_variable partReleased;  // wakes the reader
  std::uint64_t partsRead = 0;
  std::uint64_t partsTaken = 0;
  std::uint64_t partsStarted = 0;  // the first part whose start is not yet known
  std::int16_t nextStart = 0;      // the call number part `partsStarted` starts at
  std::uint64_t partsHandedOver = 0;
  bool readingEnded = false;  // no part follows those read
  bool stopping = false;
};

// The bytes of the log read at once, as the line reader reads them; SetPartReadSize makes them
// fewer, so that the tests can cut a small log into many parts.
void SetPartReadSize(std::size_t size);

// Makes the ring's `slots` slots for the callers log, of which nothing may have been read yet;
// false, with no slot kept, when their memory cannot be had. That is no fault: the log can still
// be read line by line. Faults as platform::CutFromStart has them.
bool MakeRing(platform::TextFile callersLog, PartRing& ring, std::size_t slots);
// Starts the reader on a thread of its own, with stops held; false when the host gives no
// thread, and then nothing of the file is read.
bool StartReading(PartRing& ring);
// Ends the pass's work, whether or not every part was read, and waits for the reader, with
// stops held: a part taken or to be taken gives none after this, and a worker waiting for its
// start gives up. The workers are the caller's to join.
void StopRing(PartRing& ring);

// The workers' side. The next part to work on, in the log's order; null once there is none or
// the ring stops.
PartSlot* TakePartToWork(PartRing& ring);
// Hands the part's tally to the serial step and waits for the call number the part starts at;
// none when the ring stops first.
std::optional<std::int16_t> StartOfPart(PartRing& ring, PartSlot& slot);
void FinishPartWork(PartRing& ring, PartSlot& slot);

// The hand-over's side. The next part in the log's order once it is worked; null once there is
// none or the ring stops. Once its output is handed over, ReleasePart gives its slot back to the
// reader.
PartSlot* TakeWorkedPart(PartRing& ring);
void ReleasePart(PartRing& ring, PartSlot& slot);

}  // namespace wendrop::driver
