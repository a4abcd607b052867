#include "platform/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include "platform/console.h"

namespace wendrop::platform {

namespace {

// Only async-signal-safe calls here. Output goes to the files at once, so nothing is pending;
// _exit closes every handle with the bytes already in the file.
void EndOnSignal(int signalNumber) {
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
