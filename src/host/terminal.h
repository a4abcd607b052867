#pragma once

// What standard output is: a terminal (on Windows, a console), its size and the variables that
// say how it may be drawn on. One implementation per host; what the programs make of it is
// platform/terminal_use.h.

#include <string>

namespace wendrop::host {

// What the host says of standard output. A variable that is not set is empty; a size the
// terminal does not give is 0.
struct TerminalReport {
  bool isTerminal = false;  // a terminal on Linux, a console screen buffer on Windows
  std::string noColor;      // NO_COLOR
  std::string term;         // TERM
  int rows = 0;             // the cells the terminal shows
  int columns = 0;
};
TerminalReport ReportOnTerminal();

// What standard error is: no terminal (a pipe, a file, a scheduled job's mail), the very
// terminal standard output is (on Windows, the console both write to), or a terminal of its own.
enum class ErrorStream { NotATerminal, OutputsTerminal, OtherTerminal };
ErrorStream ReportOnErrorStream();

}  // namespace wendrop::host
