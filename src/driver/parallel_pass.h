#pragma once

// The pass over a large callers log on several threads. The log is read ahead in parts of whole
// lines (platform/text_file_parts.h); each part goes to a worker, which classifies its lines and
// tallies what they do to the call number as if the part started at 0. The one serial fact, the
// call number a part starts at, is the sum of the tallies before it, so each part's start is known
// as soon as the parts before it are tallied; the worker then writes the part's rows, with their
// right numbers and colours, into the part's output. The run's own thread hands the parts' output
// to the bulletin in log order, shows the line count a part at a time, and raises each part's
// fault in its place, once everything before it is written.

#include <cstdint>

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

// ProcessCallersLog with `workers` threads of its own, 1 or more.
std::int16_t ProcessCallersLogInParts(const setup::SetupConfig& config, int workers);

}  // namespace wendrop::driver
