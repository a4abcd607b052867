#include "host/terminal.h"

#include <windows.h>

#include "host/environment.h"

namespace wendrop::host {

// A console is what gives its mode and its screen buffer: drawing on it needs both.
TerminalReport ReportOnTerminal() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  TerminalReport report;
  report.isTerminal = GetConsoleMode(output, &mode) && GetConsoleScreenBufferInfo(output, &info);
  report.noColor = Variable("NO_COLOR");
  report.term = Variable("TERM");
  if (report.isTerminal) {
    report.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    report.columns = info.srWindow.Right - info.srWindow.Left + 1;
  }
  return report;
}

// A process has one console at most, so two streams on a console are on the same one.
ErrorStream ReportOnErrorStream() {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    return ErrorStream::NotATerminal;
  }
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ? ErrorStream::OutputsTerminal
                                                                : ErrorStream::OtherTerminal;
}

}  // namespace wendrop::host
