#include "errors/error_log.h"

#include <string>

#include "identity.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::errors {

namespace {

void WriteHeading(platform::TextFile errorLog) {
  const std::string rule = platform::RepeatChar(79, "-");
  platform::WriteText(errorLog, kTitleText);
  platform::WriteText(errorLog, " v");
  platform::WriteText(errorLog, kVersionText);
  platform::EndLine(errorLog);
  platform::WriteText(errorLog, rule);
  platform::EndLine(errorLog);
  platform::WriteText(errorLog, "Date");
  platform::TabTo(errorLog, 15);
  platform::WriteText(errorLog, "Time");
  platform::TabTo(errorLog, 25);
  platform::WriteText(errorLog, "Error Description");
  platform::EndLine(errorLog);
  platform::WriteText(errorLog, rule);
  platform::EndLine(errorLog);
}

}  // namespace

void WriteErrorLogEntry(std::string_view description) {
  // Appending creates an absent log and keeps other runs out until the entry is closed, so
  // runs that fail at once each add their whole entry, and only the first writes the heading.
  const platform::TextFile errorLog = platform::OpenFile(kErrorLogName, platform::FileMode::Append);
  if (platform::FileLength(errorLog) == 0) {
    WriteHeading(errorLog);
  }
  platform::WriteText(errorLog, platform::CurrentDateText());
  platform::TabTo(errorLog, 13);
  platform::WriteText(errorLog, platform::CurrentTimeText());
  platform::TabTo(errorLog, 25);
  platform::WriteText(errorLog, description);
  platform::EndLine(errorLog);
  platform::CloseFile(errorLog);
}

}  // namespace wendrop::errors
