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
#include "platform/text_file_parts.h"

namespace wendrop::driver {

namespace {

// Shows the counts the screen has not seen, as ShowMoreLinesRead shows those a part adds. Counts
// that go up from 0 and stay below 32767, as between two rows nearly always, never narrow, and
// the last alone leaves the screen as all of them would.
void ShowLinesUpToDate(LineByLineCounts& counts) {
  const auto shown = static_cast<std::int16_t>(counts.linesRead - counts.linesNotShown);
  if (shown >= 0 && counts.linesNotShown < static_cast<std::uint64_t>(32767 - shown)) {
    ShowLinesRead(counts.linesRead);
  } else {
    ShowMoreLinesRead(shown, counts.linesNotShown);
  }
  counts.linesNotShown = 0;
}

// TakeCallersLine, here where the pass line by line can have it in its loop: a call for each of
// millions of lines costs a measurable part of the pass. With `showEachLine` false, the count is
// brought up to date only before a row, which is when a line's work can raise a fault, and the
// caller brings it up to date after the last line.
template <bool showEachLine>
[[gnu::always_inline]] inline void TakeLine(std::string_view line, const setup::SetupConfig& config,
                                            platform::TextFile bulletin, LineByLineCounts& counts,
                                            callers::CallerRecord& record) {
  counts.linesRead = static_cast<std::int16_t>(counts.linesRead + 1);
  if (showEachLine) {
    ShowLinesRead(counts.linesRead);
  } else {
    ++counts.linesNotShown;
  }
  const callers::LineKind kind = callers::ParseCallersLine(line, record);
  const bool listed = kind == callers::LineKind::LogOn && callers::IsListed(record, config);
  if (listed) {
    if (!showEachLine) {
      ShowLinesUpToDate(counts);
    }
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
  platform::FilePart& part = platform::PartBeingRead(files.callersLog);
  // An empty log is the normal state at the start of a day, so the end is tested before each
  // read: it gives a pass of no lines rather than a fault. The reader takes the first line of
  // each part, which cuts the part and raises where the file's lines stop, and the pass takes
  // the rest of the part's lines itself. The count is shown before each row and at the part's
  // end: a fault or a stop that comes meanwhile finds it where the rows written put it, as if
  // it had come at the last of them.
  while (!platform::AtEndOfFile(files.callersLog)) {
    TakeLine<true>(platform::ReadLineView(files.callersLog), config, files.bulletin, counts,
                   record);
    for (std::string_view line; platform::NextLineOfPart(part, line);) {
      TakeLine<false>(line, config, files.bulletin, counts, record);
    }
    ShowLinesUpToDate(counts);
  }
  return counts.callNumber;
}

void TakeCallersLine(std::string_view line, const setup::SetupConfig& config,
                     platform::TextFile bulletin, LineByLineCounts& counts,
                     callers::CallerRecord& record) {
  TakeLine<true>(line, config, bulletin, counts, record);
}

}  // namespace wendrop::driver
