#include "host/terminal.h"

#include <windows.h>

#include "host/environment.h"

namespace wendrop::host {

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// TERM describes terminals that take control sequences, which a console is not.
OutputReport ReportOnOutput() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  OutputReport report;
  report.isTerminal = GetConsoleMode(output, &mode) && GetConsoleScreenBufferInfo(output, &info);
  report.noColor = Variable("NO_COLOR");
  if (report.isTerminal) {
    report.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    report.columns = info.srWindow.Right - info.srWindow.Left + 1;
  }
  return report;
}

}  // namespace wendrop::host
