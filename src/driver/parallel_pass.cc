#include "driver/parallel_pass.h"

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "callers/line_parser.h"
#include "callers/numbering.h"
#include "callers/selection.h"
#include "driver/callers_pass.h"
#include "driver/screens.h"
#include "host/processors.h"
#include "host/threads.h"
#include "platform/interrupts.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"

namespace wendrop::driver {

namespace {

// A thread that has to wait for parts waits for a run of them, to be woken once for several: the
// reader for slots to read into, the hand-over for parts worked. Each run is at most about half
// the ring, or the reader could wait for slots the hand-over holds while it waits for parts the
// reader has yet to read.
constexpr std::uint64_t kPartsPerWakeUp = 2;

std::size_t partReadSize = platform::kReadBlockSize;

// The call numbers wrap by conversion, never by signed overflow.
std::int16_t Plus(std::int16_t callNumber, std::int16_t calls) {
  return static_cast<std::int16_t>(callNumber + calls);
}

PartSlot& SlotOf(PartRing& ring, std::uint64_t sequence) {
  return ring.slots[sequence % ring.slots.size()];
}

const PartSlot& SlotOf(const PartRing& ring, std::uint64_t sequence) {
  return ring.slots[sequence % ring.slots.size()];
}

// The ring's counts, each read under the lock.
std::uint64_t PartsPerWakeUp(const PartRing& ring) {
  return std::min<std::uint64_t>(kPartsPerWakeUp, (ring.slots.size() + 1) / 2);
}

// Parts are released in order, so the free slots are those after the last read.
std::uint64_t FreeSlots(const PartRing& ring) {
  return ring.slots.size() - (ring.partsRead - ring.partsHandedOver);
}

// Whether the parts the hand-over takes next are worked: a run of them, or all that are left.
bool RunOfPartsWorked(const PartRing& ring) {
  const std::uint64_t end = ring.partsHandedOver + PartsPerWakeUp(ring);
  for (std::uint64_t sequence = ring.partsHandedOver; sequence < end; ++sequence) {
    if (sequence >= ring.partsRead) {
      return ring.readingEnded;
    }
    const PartSlot& slot = SlotOf(ring, sequence);
    if (slot.stage != PartStage::Worked || slot.sequence != sequence) {
      return false;
    }
  }
  return true;
}

// --- The reader ------------------------------------------------------------------------------

// The slot the reader is to cut into next, once it is free; null when the ring stops.
PartSlot* WaitForFreeSlot(PartRing& ring) {
  std::unique_lock lock(ring.lock);
  if (FreeSlots(ring) == 0) {
    ring.partReleased.wait(
        lock, [&] { return ring.stopping || FreeSlots(ring) >= PartsPerWakeUp(ring); });
  }
  return ring.stopping ? nullptr : &SlotOf(ring, ring.partsRead);
}

// Hands the part just cut to the workers; after the file's last part, or with `cut` false for
// none at all, no part follows. Gives whether the reading has ended: once the part is handed on,
// its slot is no longer the reader's to look at.
bool PublishPart(PartRing& ring, PartSlot& slot, bool cut) {
  const std::lock_guard lock(ring.lock);
  if (cut) {
    slot.sequence = ring.partsRead++;
    slot.stage = PartStage::Read;
  }
  ring.readingEnded = !cut || slot.part.last;
  // A part is for one worker; the end of the reading is for all of them, and for the hand-over.
  if (ring.readingEnded) {
    ring.partRead.notify_all();
    ring.partWorked.notify_one();
  } else {
    ring.partRead.notify_one();
  }
  return ring.readingEnded;
}

// The reader, on a thread of its own: cuts the log into slot after slot until no part follows
// or the ring stops. A slot keeps its bytes until it is cut into again, so the next part can
// take from them the line this one could not end.
void ReadParts(PartRing& ring) {
  while (PartSlot* slot = WaitForFreeSlot(ring)) {
    if (PublishPart(ring, *slot, platform::CutNextPart(ring.cut, slot->part))) {
      return;
    }
  }
}

// --- The workers -----------------------------------------------------------------------------

// A listed call a worker found, numbered as if its part started at call number 0.
struct ListedCall {
  std::uint32_t line = 0;  // its log-on line, counted from 0 in the part
  std::int16_t callNumber = 0;
  callers::CallerRecord record;  // views the part's bytes
};

struct PassShared {
  const setup::SetupConfig& config;
  PartRing ring;
};

// Keeps the call for the part's rows; false when there is no memory for it.
bool KeepCall(std::vector<ListedCall>& calls, const ListedCall& call) {
  try {
    calls.push_back(call);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Classifies the part's lines and counts them into a call number that starts at 0, keeping each
// listed call while there is memory for it. A line is counted before it is classified, as the
// screen counts it; what the classifying raises is kept in the tally with the lines counted up
// to there.
void TallyPart(platform::FilePart& part, const setup::SetupConfig& config,
               std::vector<ListedCall>& calls, PartTally& tally) {
  calls.clear();
  std::int16_t callNumber = 0;
  std::uint32_t lines = 0;
  callers::CallerRecord record;
  try {
    for (std::string_view text; platform::NextLineOfPart(part, text);) {
      ++lines;
      const callers::LineKind kind = callers::ParseCallersLine(text, record);
      const bool listed = kind == callers::LineKind::LogOn && callers::IsListed(record, config);
      if (listed && !tally.rowsLeftOut) {
        tally.rowsLeftOut = !KeepCall(calls, ListedCall{lines - 1, callNumber, record});
      }
      callNumber = callers::NextCallNumber(callNumber, kind, listed);
    }
  } catch (...) {
    tally.raised = std::current_exception();
  }
  tally.lines = lines;
  tally.calls = callNumber;
}

// The part's rows, with the bulletin writer's own calls, into the slot's output, which the
// writer is handed in place of the bulletin.
void WriteRows(PartSlot& slot, std::int16_t startCallNumber, const std::vector<ListedCall>& calls) {
  const platform::TextFile rows = platform::StartPartOutput(slot.output);
  for (const ListedCall& call : calls) {
    platform::MarkPartOutput(slot.output, call.line);
    bulletin::WriteBulletinRow(rows, Plus(startCallNumber, call.callNumber), call.record);
  }
}

// A worker, on each of the pass's worker threads: part after part, tallies the lines, waits for
// the start and writes the rows. What it raises is kept with the part, whose rows up to there
// still go out: the run's thread raises it once everything before it is written, as a pass line
// by line would have. Rows it has no memory for are left to the run's thread, whole.
void WorkOnParts(PassShared& shared) {
  std::vector<ListedCall> calls;
  while (PartSlot* slot = TakePartToWork(shared.ring)) {
    PartTally& tally = slot->tally;
    TallyPart(slot->part, shared.config, calls, tally);
    const std::optional<std::int16_t> start = StartOfPart(shared.ring, *slot);
    if (!start) {
      return;
    }
    try {
      if (!tally.rowsLeftOut) {
        WriteRows(*slot, *start, calls);
      }
    } catch (const std::bad_alloc&) {
      tally.rowsLeftOut = true;
    } catch (...) {
      if (!tally.raised) {
        tally.raised = std::current_exception();
      }
    }
    FinishPartWork(shared.ring, *slot);
  }
}

// --- The run's own thread --------------------------------------------------------------------

// Every way the pass ends, a fault included, stops the reader and the workers and waits for them
// before the run goes on; work done past the end is dropped.
struct PassThreads {
  PassShared& shared;
  std::array<host::Thread, kMostPassWorkers> workers;
  int workersStarted = 0;

  ~PassThreads() {
    const platform::StopsHeld held;
    StopRing(shared.ring);
    for (int worker = 0; worker < workersStarted; ++worker) {
      host::JoinThread(workers[worker]);
    }
  }
};

// Starts as many of `workers` as the host gives, then the reader, with stops held. The workers
// come first: they wait for parts, while the reader starts on the log at once, and the log must
// still be unread should the pass have to go line by line. False when no worker or no reader
// could be had.
bool StartPassThreads(PassThreads& threads, int workers) {
  const platform::StopsHeld held;
  while (threads.workersStarted < workers &&
         host::StartThread(threads.workers[threads.workersStarted], WorkOnParts, threads.shared)) {
    ++threads.workersStarted;
  }
  return threads.workersStarted > 0 && StartReading(threads.shared.ring);
}

// Hands the part's rows to the bulletin. Where the bulletin is to be handed to the host, the
// screen first shows the count up to the row that needs it, as a pass line by line would show
// it if the host refused. Gives the count shown.
std::int16_t HandOverRows(PartSlot& slot, platform::TextFile bulletin, std::int16_t linesRead) {
  std::uint64_t linesShown = 0;
  while (const auto line = platform::GatherPartOutput(bulletin, slot.output)) {
    linesRead = ShowMoreLinesRead(linesRead, *line + 1 - linesShown);
    linesShown = *line + 1;
    platform::GatherNextPartWrite(bulletin, slot.output);
  }
  return ShowMoreLinesRead(linesRead, slot.tally.lines - linesShown);
}

// The part's lines taken as the pass line by line takes them, the rows going straight to the
// bulletin: for a part whose worker had no memory for its rows. Gives the count shown.
std::int16_t TakePartLineByLine(PartSlot& slot, const setup::SetupConfig& config,
                                platform::TextFile bulletin, std::int16_t linesRead) {
  LineByLineCounts counts{linesRead, slot.tally.startCallNumber};
  callers::CallerRecord record;
  platform::RewindPart(slot.part);
  for (std::string_view text; platform::NextLineOfPart(slot.part, text);) {
    TakeCallersLine(text, config, bulletin, counts, record);
  }
  return counts.linesRead;
}

}  // namespace

void SetPartReadSize(std::size_t size) {
  partReadSize = size;
}

bool MakeRing(platform::TextFile callersLog, PartRing& ring, std::size_t slots) {
  ring.cut = platform::CutFromStart(callersLog, partReadSize);
  try {
    ring.slots.resize(std::max<std::size_t>(slots, 1));
    for (PartSlot& slot : ring.slots) {
      slot.part.bytes =
          std::make_unique_for_overwrite<char[]>(platform::PartBytesFor(ring.cut.readSize));
    }
  } catch (const std::bad_alloc&) {
    ring.slots = std::vector<PartSlot>();
    return false;
  }
  return true;
}

bool StartReading(PartRing& ring) {
  return host::StartThread(ring.reader, ReadParts, ring);
}

void StopRing(PartRing& ring) {
  {
    const std::lock_guard lock(ring.lock);
    ring.stopping = true;
    ring.partRead.notify_all();
    ring.partStarted.notify_all();
    ring.partWorked.notify_all();
    ring.partReleased.notify_all();
  }
  host::JoinThread(ring.reader);
}

PartSlot* TakePartToWork(PartRing& ring) {
  std::unique_lock lock(ring.lock);
  ring.partRead.wait(
      lock, [&] { return ring.stopping || ring.partsTaken < ring.partsRead || ring.readingEnded; });
  if (ring.stopping || ring.partsTaken == ring.partsRead) {
    return nullptr;
  }
  PartSlot& slot = SlotOf(ring, ring.partsTaken++);
  slot.stage = PartStage::Working;
  return &slot;
}

// The serial step: each part's start is the sum of the tallies before it. Parts are tallied in
// any order; the sum moves on over every part tallied next to it.
std::optional<std::int16_t> StartOfPart(PartRing& ring, PartSlot& slot) {
  std::unique_lock lock(ring.lock);
  slot.tally.tallied = true;
  for (;;) {
    PartSlot& next = SlotOf(ring, ring.partsStarted);
    if (!next.tally.tallied || next.sequence != ring.partsStarted) {
      break;
    }
    next.tally.startCallNumber = ring.nextStart;
    next.tally.started = true;
    ring.nextStart = Plus(ring.nextStart, next.tally.calls);
    ++ring.partsStarted;
  }
  ring.partStarted.notify_all();
  ring.partStarted.wait(lock, [&] { return ring.stopping || slot.tally.started; });
  if (ring.stopping) {
    return std::nullopt;
  }
  return slot.tally.startCallNumber;
}

void FinishPartWork(PartRing& ring, PartSlot& slot) {
  const std::lock_guard lock(ring.lock);
  slot.stage = PartStage::Worked;
  if (RunOfPartsWorked(ring)) {
    ring.partWorked.notify_one();
  }
}

PartSlot* TakeWorkedPart(PartRing& ring) {
  std::unique_lock lock(ring.lock);
  PartSlot& slot = SlotOf(ring, ring.partsHandedOver);
  const auto ready = [&] {
    return ring.partsHandedOver < ring.partsRead && slot.stage == PartStage::Worked &&
           slot.sequence == ring.partsHandedOver;
  };
  if (!ready()) {
    ring.partWorked.wait(lock, [&] {
      return ring.stopping || RunOfPartsWorked(ring) ||
             (ring.readingEnded && ring.partsHandedOver == ring.partsRead);
    });
  }
  return !ring.stopping && ready() ? &slot : nullptr;
}

void ReleasePart(PartRing& ring, PartSlot& slot) {
  const std::lock_guard lock(ring.lock);
  slot.stage = PartStage::Free;
  slot.tally = PartTally{};
  ++ring.partsHandedOver;
  if (FreeSlots(ring) == PartsPerWakeUp(ring)) {
    ring.partReleased.notify_one();
  }
}

int PassWorkersFor(platform::TextFile callersLog) {
  const int processors = host::ProcessorCount();
  if (processors < 2 || platform::FileLength(callersLog) < kSmallestLogInParts) {
    return 0;
  }
  return std::min(processors, kMostPassWorkers);
}

// The hand-over, on the run's own thread.
std::optional<std::int16_t> ProcessCallersLogInParts(const setup::SetupConfig& config,
                                                     const PassFiles& files, int workers) {
  workers = std::clamp(workers, 1, kMostPassWorkers);
  PassShared shared{config, {}};
  if (!MakeRing(files.callersLog, shared.ring,
                static_cast<std::size_t>(workers + kPartsBeyondWorkers))) {
    return std::nullopt;
  }
  PassThreads threads{shared, {}};
  if (!StartPassThreads(threads, workers)) {
    return std::nullopt;
  }
  std::int16_t linesRead = 0;
  std::int16_t callNumber = 0;
  while (PartSlot* slot = TakeWorkedPart(shared.ring)) {
    const PartTally& tally = slot->tally;
    if (tally.rowsLeftOut) {
      linesRead = TakePartLineByLine(*slot, config, files.bulletin, linesRead);
    } else {
      // The rows of the part and the count after them change together for a stop.
      const platform::StopsHeld held;
      linesRead = HandOverRows(*slot, files.bulletin, linesRead);
    }
    if (tally.raised) {
      std::rethrow_exception(tally.raised);
    }
    platform::RaiseEndOfPart(files.callersLog, slot->part);
    callNumber = Plus(tally.startCallNumber, tally.calls);
    ReleasePart(shared.ring, *slot);
  }
  return callNumber;
}

}  // namespace wendrop::driver
