#pragma once

// The pass over the callers log: counts the lines, numbers the calls, keeps LOCAL and EXCLUDE
// and writes each listed call's row to the bulletin at once. Nothing is collected in memory.

#include <cstdint>

#include "callers/caller_record.h"
#include "setup/setup_file.h"

namespace wendrop::callers {

inline constexpr int kCallersLogFile = 1;

// Whether a log-on call goes on the bulletin under the LOCAL and EXCLUDE settings.
bool IsListed(const CallerRecord& record, const setup::SetupConfig& config);

// Reads file 1 to its end, writing rows to file 2; gives the final call number. Both counters
// are 16-bit and wrap, as the bulletin's numbering always has.
std::int16_t ProcessCallersLog(const setup::SetupConfig& config);

}  // namespace wendrop::callers
