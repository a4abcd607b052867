#pragma once

// The callers log as the pass reads it: one line at a time, from the file the run opened.

#include <optional>
#include <string_view>

#include "platform/text_file.h"

namespace wendrop::callers {

// The next line of the callers log without its line end, as a view valid until the next read;
// nothing once the log's data is at its end. Faults as platform::ReadLineView has them.
std::optional<std::string_view> NextCallersLine(platform::TextFile callersLog);

}  // namespace wendrop::callers
