#include "driver/callers_pass.h"

#include <optional>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "callers/caller_record.h"
#include "callers/line_parser.h"
#include "callers/numbering.h"
#include "callers/selection.h"
#include "driver/parallel_pass.h"
#include "driver/screens.h"
#include "platform/text_file.h"

namespace wendrop::driver {

namespace {

// TakeCallersLine, here where the pass line by line can have it in its loop: a call for each of
// millions of lines costs a measurable part of the pass.
[[gnu::always_inline]] inline void TakeLine(std::string_view line, const setup::SetupConfig& config,
                                            platform::TextFile bulletin, LineByLineCounts& counts,
                                            callers::CallerRecord& record) {
  counts.linesRead = static_cast<std::int16_t>(counts.linesRead + 1);
  ShowLinesRead(counts.linesRead);
  const callers::LineKind kind = callers::ParseCallersLine(line, record);
  const bool listed = kind == callers::LineKind::LogOn && callers::IsListed(record, config);
  if (listed) {
    bulletin::WriteBulletinRow(bulletin, counts.callNumber, record);
  }
  counts.callNumber = callers::NextCallNumber(counts.callNumber, kind, listed);
}

}  // namespace

std::int16_t ProcessCallersLog(const setup::SetupConfig& config, const PassFiles& files) {
  if (const int workers = PassWorkersFor(files.callersLog); workers > 0) {
    if (const std::optional<std::int16_t> callNumber =
            ProcessCallersLogInParts(config, files, workers)) {
      return *callNumber;
    }
  }
  return ProcessCallersLogLineByLine(config, files);
}

std::int16_t ProcessCallersLogLineByLine(const setup::SetupConfig& config, const PassFiles& files) {
  LineByLineCounts counts;
  callers::CallerRecord record;
  // An empty log is the normal state at the start of a day, so the end is tested before each
  // read: it gives a pass of no lines rather than a fault.
  while (!platform::AtEndOfFile(files.callersLog)) {
    TakeLine(platform::ReadLineView(files.callersLog), config, files.bulletin, counts, record);
  }
  return counts.callNumber;
}

void TakeCallersLine(std::string_view line, const setup::SetupConfig& config,
                     platform::TextFile bulletin, LineByLineCounts& counts,
                     callers::CallerRecord& record) {
  TakeLine(line, config, bulletin, counts, record);
}

}  // namespace wendrop::driver
