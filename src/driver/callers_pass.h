#pragma once

// The pass over the callers log: counts its lines on the screen, numbers the calls, keeps LOCAL
// and EXCLUDE and writes each listed call's row to the bulletin in log order. A large log is read
// in parts that several threads work on (parallel_pass.h), a small one line by line; both write
// the same bytes and show the same screen, and neither holds more than a few parts of the log in
// memory. A host that gives too few threads, or too little memory for the parts, leaves the pass
// line by line: neither is a fault.

#include <cstdint>
#include <string_view>

#include "callers/caller_record.h"
#include "platform/text_file.h"
#include "setup/setup_file.h"

namespace wendrop::driver {

// The two files the pass has open: the callers log it reads, the bulletin it writes rows to.
struct PassFiles {
  platform::TextFile callersLog;
  platform::TextFile bulletin;
};

// Reads the callers log to its end, writing rows to the bulletin; gives the final call number.
// The count of lines is 16-bit and wraps, as the call number does.
std::int16_t ProcessCallersLog(const setup::SetupConfig& config, const PassFiles& files);
// The same, one line at a time on the run's own thread.
std::int16_t ProcessCallersLogLineByLine(const setup::SetupConfig& config, const PassFiles& files);

// How far the pass line by line has got: the lines counted, how many of the last of them the
// screen has yet to show, and the call number.
struct LineByLineCounts {
  std::int16_t linesRead = 0;
  std::int16_t callNumber = 0;
  std::uint64_t linesNotShown = 0;
};
// One line as the pass line by line takes it: counted on the screen, then classified, and its
// row written to the bulletin when it is a listed call. `record` is the pass's own, which each
// log-on line fills in turn.
void TakeCallersLine(std::string_view line, const setup::SetupConfig& config,
                     platform::TextFile bulletin, LineByLineCounts& counts,
                     callers::CallerRecord& record);

}  // namespace wendrop::driver
