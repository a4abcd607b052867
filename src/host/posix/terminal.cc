#include "host/terminal.h"

#include <unistd.h>

namespace wendrop::host {

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

}  // namespace wendrop::host
