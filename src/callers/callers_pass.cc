#include "callers/callers_pass.h"

#include <string>
#include <string_view>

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

// Whether "FIRST LAST", the whole words upper-cased with one blank between whatever the log held
// between them, is the excluded name. Compared in place: it runs for every log-on line.
bool IsExcludedName(std::string_view firstName, std::string_view lastName,
                    std::string_view exclude) {
  if (exclude.size() != firstName.size() + 1 + lastName.size()) {
    return false;
  }
  const auto sameUpperCased = [](std::string_view word, std::string_view expected) {
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (platform::UpperCaseByte(static_cast<unsigned char>(word[i])) !=
          static_cast<unsigned char>(expected[i])) {
        return false;
      }
    }
    return true;
  };
  return sameUpperCased(firstName, exclude.substr(0, firstName.size())) &&
         exclude[firstName.size()] == ' ' &&
         sameUpperCased(lastName, exclude.substr(firstName.size() + 1));
}

}  // namespace

bool IsListed(const CallerRecord& record, const setup::SetupConfig& config) {
  if (config.local == "NO" && record.speedText == "Local") {
    return false;
  }
  return !IsExcludedName(record.firstName, record.lastName, config.exclude);
}

std::int16_t ProcessCallersLog(const setup::SetupConfig& config) {
  std::int16_t linesRead = 0;
  std::int16_t callNumber = 0;
  // An empty log is the normal state at the start of a day, so the end is tested before each
  // read: it gives a pass of no lines rather than a fault.
  while (!platform::AtEndOfFile(kCallersLogFile)) {
    const std::string_view line = platform::ReadLineView(kCallersLogFile);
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
