#include "platform/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/text_file.h"

namespace wendrop::platform {

namespace {

// Only async-signal-safe calls here; _exit closes every handle once the files hold all that
// was written.
void EndOnSignal(int signalNumber) {
  HandOverFilesFromSignal();
  RestoreTerminalFromSignal();
  _exit(128 + signalNumber);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(signalNumber, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace wendrop::platform
