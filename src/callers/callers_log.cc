#include "callers/callers_log.h"

#include "platform/text_file.h"

namespace wendrop::callers {

// An empty log is the normal state at the start of a day, so the end is tested before each
// read: it gives a pass of no lines rather than a fault.
std::optional<std::string_view> NextCallersLine(platform::TextFile callersLog) {
  if (platform::AtEndOfFile(callersLog)) {
    return std::nullopt;
  }
  return platform::ReadLineView(callersLog);
}

}  // namespace wendrop::callers
