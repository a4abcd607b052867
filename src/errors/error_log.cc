#include "errors/error_log.h"

#include <string>

#include "file_numbers.h"
#include "identity.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::errors {

namespace {

void WriteHeading() {
  const std::string rule = platform::RepeatChar(79, "-");
  platform::WriteText(kErrorLogFile, kTitleText);
  platform::WriteText(kErrorLogFile, " v");
  platform::WriteText(kErrorLogFile, kVersionText);
  platform::EndLine(kErrorLogFile);
  platform::WriteText(kErrorLogFile, rule);
  platform::EndLine(kErrorLogFile);
  platform::WriteText(kErrorLogFile, "Date");
  platform::TabTo(kErrorLogFile, 15);
  platform::WriteText(kErrorLogFile, "Time");
  platform::TabTo(kErrorLogFile, 25);
  platform::WriteText(kErrorLogFile, "Error Description");
  platform::EndLine(kErrorLogFile);
  platform::WriteText(kErrorLogFile, rule);
  platform::EndLine(kErrorLogFile);
}

}  // namespace

void WriteErrorLogEntry(std::string_view description) {
  // Appending creates an absent log and keeps other runs out until the entry is closed, so
  // runs that fail at once each add their whole entry, and only the first writes the heading.
  platform::OpenFile(kErrorLogFile, kErrorLogName, platform::FileMode::Append);
  if (platform::FileLength(kErrorLogFile) == 0) {
    WriteHeading();
  }
  platform::WriteText(kErrorLogFile, platform::CurrentDateText());
  platform::TabTo(kErrorLogFile, 13);
  platform::WriteText(kErrorLogFile, platform::CurrentTimeText());
  platform::TabTo(kErrorLogFile, 25);
  platform::WriteText(kErrorLogFile, description);
  platform::EndLine(kErrorLogFile);
  platform::CloseFile(kErrorLogFile);
}

}  // namespace wendrop::errors
