#include "host/terminal.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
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

// One terminal is one device, whichever descriptors reach it.
ErrorStream ReportOnErrorStream() {
  if (isatty(STDERR_FILENO) == 0) {
    return ErrorStream::NotATerminal;
  }
  struct stat output {};
  struct stat error {};
  const bool same = isatty(STDOUT_FILENO) != 0 && fstat(STDOUT_FILENO, &output) == 0 &&
                    fstat(STDERR_FILENO, &error) == 0 && output.st_rdev == error.st_rdev;
  return same ? ErrorStream::OutputsTerminal : ErrorStream::OtherTerminal;
}

}  // namespace wendrop::host
