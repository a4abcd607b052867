/*
 * Gathers into one report what standard output and the environment tell about the terminal.
 */
#include "host/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "host/environment.h"

namespace wendrop::host {

TerminalReport ReportOnTerminal() {
  TerminalReport report;
  report.isTerminal = isatty(STDOUT_FILENO) != 0;
  report.noColor = Variable("NO_COLOR");
  report.term = Variable("TERM");
  winsize size{};
  // When output is no terminal or the call fails, rows and columns keep their initial values.
  if (report.isTerminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    report.rows = size.ws_row;
    report.columns = size.ws_col;
  }
  return report;
}

}  // namespace wendrop::host
