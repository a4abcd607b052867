/*
 * Runs the pass over the callers log, choosing between threads and a plain loop. The loop takes
 * each line through counting, parsing, selection, writing and numbering, and carries only the two
 * counters from line to line.
 */
#include "driver/callers_pass.h"

#include <optional>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "callers/callers_log.h"
#include "callers/line_parser.h"
#include "callers/numbering.h"
#include "callers/selection.h"
#include "driver/parallel_pass.h"
#include "driver/screens.h"
#include "file_numbers.h"

namespace wendrop::driver {

std::int16_t ProcessCallersLog(const setup::SetupConfig& config) {
  if (const int workers = PassWorkersFor(kCallersLogFile); workers > 0) {
    return ProcessCallersLogInParts(config, workers);
  }
  return ProcessCallersLogLineByLine(config);
}

std::int16_t ProcessCallersLogLineByLine(const setup::SetupConfig& config) {
  std::int16_t linesRead = 0;
  std::int16_t callNumber = 0;
  while (const std::optional<std::string_view> line = callers::NextCallersLine()) {
    linesRead = static_cast<std::int16_t>(linesRead + 1);
    ShowLinesRead(linesRead);
    const callers::ParsedLine parsed = callers::ParseCallersLine(*line);
    // IsListed is asked only about log-ons, so other kinds of line never count as listed.
    const bool listed =
        parsed.kind == callers::LineKind::LogOn && callers::IsListed(parsed.record, config);
    if (listed) {
      // The row is written before the number moves on, since it belongs to the opener already
      // counted.
      bulletin::WriteBulletinRow(callNumber, parsed.record);
    }
    callNumber = callers::NextCallNumber(callNumber, parsed.kind, listed);
  }
  return callNumber;
}

}  // namespace wendrop::driver
