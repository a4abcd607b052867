#include "callers/callers_pass.h"

#include <string>

#include "bulletin/bulletin_writer.h"
#include "callers/line_parser.h"
#include "driver/screens.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::callers {

namespace {

// The counters wrap as 16-bit numbers by conversion, never by signed overflow.
std::int16_t Plus(std::int16_t counter, int step) {
  return static_cast<std::int16_t>(counter + step);
}

}  // namespace

bool IsListed(const CallerRecord& record, const setup::SetupConfig& config) {
  if (config.local == "NO" && record.speedText == "Local") {
    return false;
  }
  // Built from the whole words, one blank between, whatever the log held between them.
  const std::string comparisonName = platform::UpperCase(record.firstName + " " + record.lastName);
  return comparisonName != config.exclude;
}

std::int16_t ProcessCallersLog(const setup::SetupConfig& config) {
  std::int16_t linesRead = 0;
  std::int16_t callNumber = 0;
  // An empty log is the normal state at the start of a day, so the end is tested before each
  // read: it gives a pass of no lines rather than a fault.
  std::string line;
  while (!platform::AtEndOfFile(kCallersLogFile)) {
    platform::ReadLine(kCallersLogFile, line);
    linesRead = Plus(linesRead, 1);
    driver::ShowLinesRead(linesRead);
    const ParsedLine parsed = ParseCallersLine(line);
    switch (parsed.kind) {
      case LineKind::CallOpener:
        callNumber = Plus(callNumber, 1);
        break;
      case LineKind::Ignored:
        break;
      case LineKind::RejectedLogOn:
        callNumber = Plus(callNumber, -1);
        break;
      case LineKind::LogOn:
        if (IsListed(parsed.record, config)) {
          bulletin::WriteBulletinRow(callNumber, parsed.record);
        } else {
          callNumber = Plus(callNumber, -1);
        }
        break;
    }
  }
  return callNumber;
}

}  // namespace wendrop::callers
