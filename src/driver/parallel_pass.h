#pragma once

// The pass over a large callers log on several threads. The log is read ahead in parts of whole
// lines (platform/text_file_parts.h); each part goes to a worker, which classifies its lines and
// tallies what they do to the call number as if the part started at 0. The one serial fact, the
// call number a part starts at, is the sum of the tallies before it, so each part's start is known
// as soon as the parts before it are tallied; the worker then writes the part's rows, with their
// right numbers and colours, into the part's output. The run's own thread hands the parts' output
// to the bulletin in log order, shows the line count a part at a time, and raises each part's
// fault in its place, once everything before it is written.
//
// What the pass needs beyond the pass line by line is had before the log's first byte is read:
// the ring of parts, the reader's thread and at least one worker. A host that refuses any of
// them (the account's limit of processes, an address-space limit) leaves the pass to be made
// line by line. A worker that has no memory for a part's rows leaves the part to the hand-over,
// which takes its lines as the pass line by line takes them. The threads start and end with
// every stop held back, so that a stop is always handled on the run's own thread.

#include <cstdint>
#include <optional>

#include "setup/setup_file.h"

namespace wendrop::driver {

// A log shorter than this is read line by line: a board's daily log of a few kilobytes pays
// nothing for threads, and below about this size the threads cost more than they save.
inline constexpr std::int64_t kSmallestLogInParts = 4 * 1024 * 1024;
// Beyond this many workers the pass waits for its reads and writes anyway, and each worker
// costs memory.
inline constexpr int kMostPassWorkers = 8;

// The workers for the pass over the Read file under the number: none for a small log or a host
// that gives the program one processor, else one for each processor, at most kMostPassWorkers.
int PassWorkersFor(int fileNumber);

// ProcessCallersLog with up to `workers` threads of its own, 1 to kMostPassWorkers; none, with
// nothing of the log read and nothing written, when the host gives too few threads or too
// little memory for the parts.
std::optional<std::int16_t> ProcessCallersLogInParts(const setup::SetupConfig& config, int workers);

}  // namespace wendrop::driver
