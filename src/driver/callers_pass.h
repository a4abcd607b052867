#pragma once

// The pass over the callers log: counts its lines on the screen, numbers the calls, keeps LOCAL
// and EXCLUDE and writes each listed call's row to the bulletin in log order. A large log is read
// in parts that several threads work on (parallel_pass.h), a small one line by line; both write
// the same bytes and show the same screen, and neither holds more than a few parts of the log in
// memory.

#include <cstdint>

#include "setup/setup_file.h"

namespace wendrop::driver {

// Reads the callers log to its end, writing rows to the bulletin, both open; gives the final
// call number. The count of lines is 16-bit and wraps, as the call number does.
std::int16_t ProcessCallersLog(const setup::SetupConfig& config);
// The same, one line at a time on the run's own thread.
std::int16_t ProcessCallersLogLineByLine(const setup::SetupConfig& config);

}  // namespace wendrop::driver
