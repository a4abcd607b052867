#pragma once

// Which log-on calls go on the bulletin.

#include "callers/caller_record.h"
#include "setup/setup_file.h"

namespace wendrop::callers {

// Whether a log-on call is listed: LOCAL "NO" leaves local log-ons off, and EXCLUDE the one
// caller whose whole first and last words, upper-cased and joined by one blank, it names.
bool IsListed(const CallerRecord& record, const setup::SetupConfig& config);

}  // namespace wendrop::callers
