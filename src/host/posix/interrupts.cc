#include "host/interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string_view>

namespace wendrop::host {

namespace {

// The signals that report a fault of the program itself: after the handler they take their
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

// `start` and the decimal digits of `value` in `room`.
std::string_view NumberedName(std::string_view start, int value, char (&room)[32]) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  std::size_t length = start.copy(room, start.size());
  while (count > 0) {
    room[length++] = digits[--count];
  }
  return std::string_view(room, length);
}

// A signal without a name of its own: a real-time one counted from the nearer end of its
// range, as kill -l shows it ("SIGRTMIN+3", "SIGRTMAX-1"), any other by its number.
std::string_view NameOfNumber(int signalNumber, char (&room)[32]) {
  if (signalNumber < SIGRTMIN || signalNumber > SIGRTMAX) {
    return NumberedName("signal ", signalNumber, room);
  }
  if (signalNumber == SIGRTMIN || signalNumber == SIGRTMAX) {
    return signalNumber == SIGRTMIN ? "SIGRTMIN" : "SIGRTMAX";
  }
  if (signalNumber - SIGRTMIN <= (SIGRTMAX - SIGRTMIN) / 2) {
    return NumberedName("SIGRTMIN+", signalNumber - SIGRTMIN, room);
  }
  return NumberedName("SIGRTMAX-", SIGRTMAX - signalNumber, room);
}

// The signals that stop the run from outside: every one that ends the process but those of a
// fault of the program itself.
sigset_t StopsFromOutside() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (EndsTheProcess(signalNumber) && !ReportsAProgramFault(signalNumber)) {
      sigaddset(&stops, signalNumber);
    }
  }
  return stops;
}

// The calling thread's signal mask before HoldStops.
sigset_t maskBeforeHold;

}  // namespace

// The name a shell's kill gives the signal.
std::string_view StopName(int signalNumber, char (&room)[32]) {
  switch (signalNumber) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGILL:
      return "SIGILL";
    case SIGTRAP:
      return "SIGTRAP";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGUSR1:
      return "SIGUSR1";
    case SIGSEGV:
      return "SIGSEGV";
    case SIGUSR2:
      return "SIGUSR2";
    case SIGALRM:
      return "SIGALRM";
    case SIGTERM:
      return "SIGTERM";
#ifdef SIGSTKFLT
    case SIGSTKFLT:
      return "SIGSTKFLT";
#endif
    case SIGXCPU:
      return "SIGXCPU";
    case SIGVTALRM:
      return "SIGVTALRM";
    case SIGPROF:
      return "SIGPROF";
#ifdef SIGPOLL
    case SIGPOLL:  // also SIGIO, the name the shells give it
      return "SIGIO";
#endif
#ifdef SIGPWR
    case SIGPWR:
      return "SIGPWR";
#endif
    case SIGSYS:
      return "SIGSYS";
    default:
      return NameOfNumber(signalNumber, room);
  }
}

void InstallStopHandler(StopHandler handler) {
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction ending {};
  ending.sa_handler = handler;
  // Every other signal waits while the handler runs, so that a stop is handled once.
  sigfillset(&ending.sa_mask);
  // Each handler is set and the one before read in one call, and put back in the rare case
  // that it was not the default. Meanwhile every signal waits, so that none meets a handler
  // that is not to stay: one that comes for an ignored signal is dropped as it is put back.
  sigset_t mask;
  sigprocmask(SIG_BLOCK, &ending.sa_mask, &mask);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    // A signal the program was started with ignored (a hang-up under nohup) stays ignored,
    // and one that another part of the process handles already (a sanitizer's) stays its.
    struct sigaction before {};
    if (!EndsTheProcess(signalNumber) || sigaction(signalNumber, &ending, &before) != 0) {
      continue;
    }
    if (before.sa_handler != SIG_DFL) {
      sigaction(signalNumber, &before, nullptr);
      continue;
    }
    // A stop that whoever started the program held back is let through now: holding stops is
    // the run's own to do (HoldStops), and one held from the start would never end the run.
    sigdelset(&mask, signalNumber);
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
}

void RefuseStops() {
  const sigset_t stops = StopsFromOutside();
  sigprocmask(SIG_BLOCK, &stops, nullptr);
}

void HoldStops() {
  const sigset_t stops = StopsFromOutside();
  pthread_sigmask(SIG_BLOCK, &stops, &maskBeforeHold);
}

void ReleaseStops() {
  pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

// _exit closes every handle; the files hold all that was written by then.
void EndAfterStop(int stop) {
  if (ReportsAProgramFault(stop)) {
    // The handler runs with the signal blocked: let it through to its default course.
    signal(stop, SIG_DFL);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, stop);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
    raise(stop);
  }
  _exit(128 + stop);
}

}  // namespace wendrop::host
