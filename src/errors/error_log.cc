#include "errors/error_log.h"

#include <string>

#include "driver/identity.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::errors {

namespace {

void WriteHeading() {
  const std::string rule = platform::RepeatChar(79, "-");
  platform::WriteText(kErrorLogFile, driver::kTitleText);
  platform::WriteText(kErrorLogFile, " v");
  platform::WriteText(kErrorLogFile, driver::kVersionText);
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
  // Probe creates an absent log and opens a read-only one for reading, so its size tells a new
  // log from one that already holds entries.
  platform::OpenFile(kErrorLogFile, kErrorLogName, platform::FileMode::Probe);
  const bool isNew = platform::FileLength(kErrorLogFile) == 0;
  platform::CloseFile(kErrorLogFile);
  if (isNew) {
    platform::DeleteFile(kErrorLogName);
    platform::OpenFile(kErrorLogFile, kErrorLogName, platform::FileMode::Write);
    WriteHeading();
  } else {
    platform::OpenFile(kErrorLogFile, kErrorLogName, platform::FileMode::Append);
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
