#include "host/interrupts.h"

#include <windows.h>

#include "host/files.h"

namespace wendrop::host {

namespace {

// The statuses a Linux run ends with for the same requests: SIGINT is 2, SIGTERM 15.
constexpr UINT kStatusOnCtrlC = 128 + 2;
constexpr UINT kStatusOnOtherEnds = 128 + 15;

// Set once, before any console event can come.
StopHandler stopHandler = nullptr;

// The turn HoldStops takes; the handler takes it for good.
SRWLOCK stopsTurn = SRWLOCK_INIT;

// Windows calls this on a thread of its own while the run goes on; the handler ends the process.
BOOL WINAPI EndOnConsoleEvent(DWORD event) {
  AcquireSRWLockExclusive(&stopsTurn);
  stopHandler(static_cast<int>(event));
  return TRUE;
}

}  // namespace

// Ctrl-C, Ctrl-Break and closing the console window; a file-size limit has no Windows form.
void InstallStopHandler(StopHandler handler) {
  stopHandler = handler;
  SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
}

std::string_view StopName(int stop, char (&)[32]) {
  switch (static_cast<DWORD>(stop)) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console's closing";
    case CTRL_LOGOFF_EVENT:
      return "the user's logging off";
    case CTRL_SHUTDOWN_EVENT:
      return "the system's shutting down";
    default:
      return "a console event";
  }
}

// The handler's first step takes the files' turn for good; taking it here first makes a later
// handler wait, and waits for one that has begun.
void RefuseStops() {
  HoldFilesForHandOver();
}

void HoldStops() {
  AcquireSRWLockExclusive(&stopsTurn);
}

void ReleaseStops() {
  ReleaseSRWLockExclusive(&stopsTurn);
}

void EndAfterStop(int stop) {
  ExitProcess(static_cast<DWORD>(stop) == CTRL_C_EVENT ? kStatusOnCtrlC : kStatusOnOtherEnds);
}

}  // namespace wendrop::host
