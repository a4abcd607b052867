#pragma once

// What standard output is: a terminal (on Windows, a console), its size and the variables that
// say how it may be drawn on. One implementation per host.

#include <string>

namespace wendrop::host {

bool StandardOutputIsTerminal();

// What the host says of standard output. A variable that is not set is empty; a size the
// terminal does not give is 0.
struct OutputReport {
  bool isTerminal = false;  // a terminal on Linux, a console on Windows
  std::string noColor;      // NO_COLOR
  std::string term;         // TERM; a Windows console takes no control sequences, so empty there
  int rows = 0;             // the cells the terminal shows
  int columns = 0;
};
OutputReport ReportOnOutput();

}  // namespace wendrop::host
