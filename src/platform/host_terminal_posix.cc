/*
 * Asks isatty about standard output; a closed one counts as no terminal.
 */
#include "platform/host_terminal.h"

#include <unistd.h>

namespace wendrop::platform {

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

}  // namespace wendrop::platform
