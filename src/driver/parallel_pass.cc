#include "driver/parallel_pass.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "callers/line_parser.h"
#include "callers/numbering.h"
#include "callers/selection.h"
#include "driver/screens.h"
#include "file_numbers.h"
#include "host/threads.h"
#include "platform/interrupts.h"
#include "platform/processors.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"

namespace wendrop::driver {

namespace {

// Parts read ahead of the workers, or worked and waiting for the hand-over: enough to even out
// parts that take longer than others.
constexpr int kPartsBeyondWorkers = 4;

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
  std::exception_ptr raised;  // what the worker raised, to be raised in its place in the log
};

// The serial step of the pass: each part's start is the sum of the tallies before it. Parts are
// tallied in any order; the sum moves on over every part tallied next to it.
struct CallPrefix {
  std::mutex mutex;
  std::condition_variable started;
  std::vector<PartTally> tallies;  // by part, in the ring of parts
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
  return prefix.tallies[sequence % prefix.tallies.size()];
}

// Classifies the part's lines and counts them into a call number that starts at 0, keeping each
// listed call. A line is counted before it is classified, as the screen counts it; what the
// classifying raises is kept in the tally with the lines counted up to there.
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
      if (listed) {
        calls.push_back(ListedCall{lines - 1, callNumber, parsed.record});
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

// A worker: part after part, tallies the lines, waits for the start and writes the rows. What it
// raises is kept with the part, whose rows up to there still go out: the run's thread raises it
// once everything before it is written, as a pass line by line would have.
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
      WriteRows(*part, *start, calls);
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
  std::vector<host::Thread> workers;

  ~PassThreads() {
    const platform::StopsHeld held;
    {
      const std::lock_guard lock(shared.prefix.mutex);
      shared.prefix.stopping = true;
      shared.prefix.started.notify_all();
    }
    platform::StopReadingInParts(shared.parts);
    for (host::Thread& worker : workers) {
      host::JoinThread(worker);
    }
  }
};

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

void ForgetTally(CallPrefix& prefix, PartTally& tally) {
  const std::lock_guard lock(prefix.mutex);
  tally = PartTally{};
}

}  // namespace

int PassWorkersFor(int fileNumber) {
  const int processors = platform::ProcessorCount();
  if (processors < 2 || platform::FileLength(fileNumber) < kSmallestLogInParts) {
    return 0;
  }
  return std::min(processors, kMostPassWorkers);
}

std::int16_t ProcessCallersLogInParts(const setup::SetupConfig& config, int workers) {
  PassShared shared{config, {}, {}};
  const auto partsInFlight = static_cast<std::size_t>(workers + kPartsBeyondWorkers);
  shared.prefix.tallies.resize(partsInFlight);
  PassThreads threads{shared, {}};
  {
    // The threads start with every stop held back, and keep it so: a stop is always handled on
    // the run's own thread, between the hand-overs of two parts.
    const platform::StopsHeld held;
    platform::StartReadingInParts(kCallersLogFile, shared.parts, partsInFlight);
    for (int worker = 0; worker < workers; ++worker) {
      threads.workers.push_back(host::StartThread(WorkOnParts, shared));
    }
  }
  std::int16_t linesRead = 0;
  std::int16_t callNumber = 0;
  while (platform::FilePart* part = platform::TakeWorkedPart(shared.parts)) {
    PartTally& tally = TallyOf(shared.prefix, part->sequence);
    {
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
