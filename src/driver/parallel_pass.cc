#include "driver/parallel_pass.h"

#include <algorithm>
#include <array>
#include <condition_variable>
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
#include "file_numbers.h"
#include "host/processors.h"
#include "host/threads.h"
#include "platform/interrupts.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"

namespace wendrop::driver {

namespace {

// Parts read ahead of the workers, or worked and waiting for the hand-over: enough to even out
// parts that take longer than others.
constexpr int kPartsBeyondWorkers = 4;
constexpr int kMostPartsInFlight = kMostPassWorkers + kPartsBeyondWorkers;

// The call numbers wrap by conversion, never by signed overflow.
std::int16_t Plus(std::int16_t callNumber, std::int16_t calls) {
  return static_cast<std::int16_t>(callNumber + calls);
}

// A listed call a worker found, numbered as if its part started at call number 0.
struct ListedCall {
  std::uint32_t line = 0;  // its log-on line, counted from 0 in the part
  std::int16_t callNumber = 0;
  callers::CallerRecord record;  // views the part's bytes
};

// What one part does to the counters, and the call number it starts at once it is known.
struct PartTally {
  std::uint64_t sequence = 0;
  bool tallied = false;
  std::uint64_t lines = 0;
  std::int16_t calls = 0;
  bool started = false;
  std::int16_t startCallNumber = 0;
  // The worker had no memory for the part's rows: the hand-over takes the part's lines itself.
  bool rowsLeftOut = false;
  std::exception_ptr raised;  // what the worker raised, to be raised in its place in the log
};

// The serial step of the pass: each part's start is the sum of the tallies before it. Parts are
// tallied in any order; the sum moves on over every part tallied next to it.
struct CallPrefix {
  std::mutex mutex;
  std::condition_variable started;
  // By part, in the ring of parts: the first `partsInFlight`, held here so that the pass asks
  // the host for no memory of its own.
  std::array<PartTally, kMostPartsInFlight> tallies;
  std::size_t partsInFlight = 0;
  std::uint64_t partsStarted = 0;
  std::int16_t nextStart = 0;  // the call number part `partsStarted` starts at
  bool stopping = false;
};

struct PassShared {
  const setup::SetupConfig& config;
  platform::FileParts parts;
  CallPrefix prefix;
};

PartTally& TallyOf(CallPrefix& prefix, std::uint64_t sequence) {
  return prefix.tallies[sequence % prefix.partsInFlight];
}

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
  try {
    for (std::string_view text; platform::NextLineOfPart(part, text);) {
      ++lines;
      const callers::ParsedLine parsed = callers::ParseCallersLine(text);
      const bool listed =
          parsed.kind == callers::LineKind::LogOn && callers::IsListed(parsed.record, config);
      if (listed && !tally.rowsLeftOut) {
        tally.rowsLeftOut = !KeepCall(calls, ListedCall{lines - 1, callNumber, parsed.record});
      }
      callNumber = callers::NextCallNumber(callNumber, parsed.kind, listed);
    }
  } catch (...) {
    tally.raised = std::current_exception();
  }
  tally.lines = lines;
  tally.calls = callNumber;
}

// Hands the part's tally to the serial step and waits for the call number the part starts at;
// none when the pass stops first.
std::optional<std::int16_t> StartOfPart(CallPrefix& prefix, std::uint64_t sequence) {
  std::unique_lock lock(prefix.mutex);
  PartTally& own = TallyOf(prefix, sequence);
  own.sequence = sequence;
  own.tallied = true;
  for (;;) {
    PartTally& next = TallyOf(prefix, prefix.partsStarted);
    if (!next.tallied || next.sequence != prefix.partsStarted) {
      break;
    }
    next.startCallNumber = prefix.nextStart;
    next.started = true;
    prefix.nextStart = Plus(prefix.nextStart, next.calls);
    ++prefix.partsStarted;
  }
  prefix.started.notify_all();
  prefix.started.wait(lock, [&] { return prefix.stopping || own.started; });
  if (prefix.stopping) {
    return std::nullopt;
  }
  return own.startCallNumber;
}

// The part's rows, with the bulletin writer's own calls, into the part's output.
void WriteRows(platform::FilePart& part, std::int16_t startCallNumber,
               const std::vector<ListedCall>& calls) {
  platform::BindPartOutput(kBulletinFile, part);
  for (const ListedCall& call : calls) {
    platform::MarkPartOutput(call.line);
    bulletin::WriteBulletinRow(Plus(startCallNumber, call.callNumber), call.record);
  }
  platform::UnbindPartOutput();
}

// A worker, on each of the pass's worker threads: part after part, tallies the lines, waits for
// the start and writes the rows. What it raises is kept with the part, whose rows up to there
// still go out: the run's thread raises it once everything before it is written, as a pass line
// by line would have. Rows it has no memory for are left to the run's thread, whole.
void WorkOnParts(PassShared& shared) {
  std::vector<ListedCall> calls;
  while (platform::FilePart* part = platform::TakePartToWork(shared.parts)) {
    PartTally& tally = TallyOf(shared.prefix, part->sequence);
    TallyPart(*part, shared.config, calls, tally);
    const std::optional<std::int16_t> start = StartOfPart(shared.prefix, part->sequence);
    if (!start) {
      return;
    }
    try {
      if (!tally.rowsLeftOut) {
        WriteRows(*part, *start, calls);
      }
    } catch (const std::bad_alloc&) {
      platform::UnbindPartOutput();
      tally.rowsLeftOut = true;
    } catch (...) {
      platform::UnbindPartOutput();
      if (!tally.raised) {
        tally.raised = std::current_exception();
      }
    }
    platform::FinishPartWork(shared.parts, *part);
  }
}

// Every way the pass ends, a fault included, stops the reader and the workers and waits for them
// before the run goes on; work done past the end is dropped. The threads end with every stop
// held back, as they start: a stop that ends the process while a thread of the pass is being
// started or ended could find the thread library halfway through its own bookkeeping.
struct PassThreads {
  PassShared& shared;
  std::array<host::Thread, kMostPassWorkers> workers;
  int workersStarted = 0;

  ~PassThreads() {
    const platform::StopsHeld held;
    {
      const std::lock_guard lock(shared.prefix.mutex);
      shared.prefix.stopping = true;
      shared.prefix.started.notify_all();
    }
    platform::StopReadingInParts(shared.parts);
    for (int worker = 0; worker < workersStarted; ++worker) {
      host::JoinThread(workers[worker]);
    }
  }
};

// Starts as many of `workers` as the host gives, then the reader, with every stop held back, and
// keeps it so on the threads: a stop is always handled on the run's own thread, where the files
// and the screen change. The workers come first: they wait for parts, while the reader starts on
// the log at once, and the log must still be unread should the pass have to go line by line.
// False when no worker or no reader could be had.
bool StartPassThreads(PassThreads& threads, int workers) {
  const platform::StopsHeld held;
  while (threads.workersStarted < workers &&
         host::StartThread(threads.workers[threads.workersStarted], WorkOnParts, threads.shared)) {
    ++threads.workersStarted;
  }
  return threads.workersStarted > 0 && platform::StartReadingInParts(threads.shared.parts);
}

// Hands the part's rows to the bulletin. Where the bulletin is to be handed to the host, the
// screen first shows the count up to the row that needs it, as a pass line by line would show
// it if the host refused. Gives the count shown.
std::int16_t HandOverRows(platform::FilePart& part, const PartTally& tally,
                          std::int16_t linesRead) {
  std::uint64_t linesShown = 0;
  while (const auto line = platform::GatherPartOutput(kBulletinFile, part)) {
    linesRead = ShowMoreLinesRead(linesRead, *line + 1 - linesShown);
    linesShown = *line + 1;
    platform::GatherNextPartWrite(kBulletinFile, part);
  }
  return ShowMoreLinesRead(linesRead, tally.lines - linesShown);
}

// The part's lines taken as the pass line by line takes them, the rows going straight to the
// bulletin: for a part whose worker had no memory for its rows. Gives the count shown.
std::int16_t TakePartLineByLine(platform::FilePart& part, const setup::SetupConfig& config,
                                const PartTally& tally, std::int16_t linesRead) {
  LineByLineCounts counts{linesRead, tally.startCallNumber};
  platform::RewindPart(part);
  for (std::string_view text; platform::NextLineOfPart(part, text);) {
    TakeCallersLine(text, config, counts);
  }
  return counts.linesRead;
}

void ForgetTally(CallPrefix& prefix, PartTally& tally) {
  const std::lock_guard lock(prefix.mutex);
  tally = PartTally{};
}

}  // namespace

int PassWorkersFor(int fileNumber) {
  const int processors = host::ProcessorCount();
  if (processors < 2 || platform::FileLength(fileNumber) < kSmallestLogInParts) {
    return 0;
  }
  return std::min(processors, kMostPassWorkers);
}

std::optional<std::int16_t> ProcessCallersLogInParts(const setup::SetupConfig& config,
                                                     int workers) {
  workers = std::clamp(workers, 1, kMostPassWorkers);
  PassShared shared{config, {}, {}};
  shared.prefix.partsInFlight = static_cast<std::size_t>(workers + kPartsBeyondWorkers);
  if (!platform::MakeParts(kCallersLogFile, shared.parts, shared.prefix.partsInFlight)) {
    return std::nullopt;
  }
  PassThreads threads{shared, {}};
  if (!StartPassThreads(threads, workers)) {
    return std::nullopt;
  }
  std::int16_t linesRead = 0;
  std::int16_t callNumber = 0;
  while (platform::FilePart* part = platform::TakeWorkedPart(shared.parts)) {
    PartTally& tally = TallyOf(shared.prefix, part->sequence);
    if (tally.rowsLeftOut) {
      linesRead = TakePartLineByLine(*part, config, tally, linesRead);
    } else {
      // The rows of the part and the count after them change together for a stop.
      const platform::StopsHeld held;
      linesRead = HandOverRows(*part, tally, linesRead);
    }
    if (tally.raised) {
      std::rethrow_exception(tally.raised);
    }
    platform::RaiseEndOfPart(shared.parts, *part);
    callNumber = Plus(tally.startCallNumber, tally.calls);
    ForgetTally(shared.prefix, tally);
    platform::ReleasePart(shared.parts, *part);
  }
  return callNumber;
}

}  // namespace wendrop::driver
