#include "platform/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/text_file.h"

namespace wendrop::platform {

namespace {

// The signals that report a fault of the program itself: after the hand-over they take their
// default course, so that a crash still leaves its core for whoever looks into it.
bool ReportsAProgramFault(int signalNumber) {
  switch (signalNumber) {
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGSYS:
      return true;
    default:
      return false;
  }
}

// Only async-signal-safe calls here; _exit closes every handle once the files hold all that
// was written.
void EndOnSignal(int signalNumber) {
  HandOverFilesFromSignal();
  FinishConsoleFromSignal();
  if (ReportsAProgramFault(signalNumber)) {
    // The handler runs with the signal blocked: let it through to its default course.
    signal(signalNumber, SIG_DFL);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signalNumber);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
    raise(signalNumber);
  }
  _exit(128 + signalNumber);
}

// Every signal whose default course ends the process, but for the two the program keeps away:
// a screen reader that went away (SIGPIPE, which the console ignores) and a file-size limit
// (SIGXFSZ), which a write then reports as a full disk.
bool EndsTheProcess(int signalNumber) {
  switch (signalNumber) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGUSR1:
    case SIGSEGV:
    case SIGUSR2:
    case SIGALRM:
    case SIGTERM:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
    case SIGXCPU:
    case SIGVTALRM:
    case SIGPROF:
#ifdef SIGPOLL
    case SIGPOLL:
#endif
#ifdef SIGPWR
    case SIGPWR:
#endif
    case SIGSYS:
      return true;
    default:
      return signalNumber >= SIGRTMIN && signalNumber <= SIGRTMAX;
  }
}

}  // namespace

void InstallInterruptHandlers() {
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction ending {};
  ending.sa_handler = EndOnSignal;
  // Every other signal waits while the files are handed over, so that no hand-over runs twice.
  sigfillset(&ending.sa_mask);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    // A signal the program was started with ignored (a hang-up under nohup) stays ignored,
    // and one that another part of the process handles already (a sanitizer's) stays its.
    struct sigaction before {};
    if (!EndsTheProcess(signalNumber) || sigaction(signalNumber, nullptr, &before) != 0 ||
        before.sa_handler != SIG_DFL) {
      continue;
    }
    sigaction(signalNumber, &ending, nullptr);
  }
}

}  // namespace wendrop::platform
