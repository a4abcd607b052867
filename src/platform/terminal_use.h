#pragma once

// What standard output may be given, decided one way for both programs from what the host says
// of it (host/terminal.h): wendrop's live screen and its colours, and wendrop-view's colours
// under --colour=auto.

#include "host/terminal.h"

namespace wendrop::platform {

// How the output reaches the terminal: as control sequences, which TERM describes, or through a
// Windows console's own calls, which TERM does not concern.
enum class TerminalDrawing { ControlSequences, ConsoleCalls };

struct TerminalUse {
  // Drawn live: a terminal, not "dumb" where TERM counts, that shows the whole 80 by 25 screen
  // or does not say its size. A smaller one would wrap and scroll the screen.
  bool live = false;
  // Colours: such a terminal, whatever its size, with NO_COLOR unset or empty.
  bool color = false;
};

TerminalUse ChooseTerminalUse(const host::TerminalReport& report, TerminalDrawing drawing);

}  // namespace wendrop::platform
