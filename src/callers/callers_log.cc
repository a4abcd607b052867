#include "callers/callers_log.h"

#include "file_numbers.h"
#include "platform/text_file.h"

namespace wendrop::callers {

// An empty log is the normal state at the start of a day, so the end is tested before each
// read: it gives a pass of no lines rather than a fault.
std::optional<std::string_view> NextCallersLine() {
  if (platform::AtEndOfFile(kCallersLogFile)) {
    return std::nullopt;
  }
  return platform::ReadLineView(kCallersLogFile);
}

}  // namespace wendrop::callers
