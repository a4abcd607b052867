#include "host/terminal.h"

#include <windows.h>

namespace wendrop::host {

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace wendrop::host
