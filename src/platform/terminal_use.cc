/*
 * Turns the host's report on standard output into two answers, live drawing and colour.
 */
#include "platform/terminal_use.h"

#include "platform/console.h"

namespace wendrop::platform {

TerminalUse ChooseTerminalUse(const host::TerminalReport& report, TerminalDrawing drawing) {
  const bool dumb = drawing == TerminalDrawing::ControlSequences && report.term == "dumb";
  if (!report.isTerminal || dumb) {
    return {};
  }
  // A 0 for either dimension counts as no size given, so 0 rows by 80 columns still draws live.
  const bool sizeGiven = report.rows > 0 && report.columns > 0;
  const bool showsScreen =
      !sizeGiven || (report.rows >= kScreenRows && report.columns >= kScreenColumns);
  return {.live = showsScreen, .color = report.noColor.empty()};
}

}  // namespace wendrop::platform
