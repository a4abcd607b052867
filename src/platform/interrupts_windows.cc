#include "platform/interrupts.h"

#include <windows.h>

#include "platform/console.h"
#include "platform/text_file.h"

namespace wendrop::platform {

namespace {

// The statuses a Linux run ends with for the same requests: SIGINT is 2, SIGTERM 15.
constexpr UINT kStatusOnCtrlC = 128 + 2;
constexpr UINT kStatusOnOtherEnds = 128 + 15;

// Windows calls this on a thread of its own while the run goes on, so it does only what a
// signal handler would: hand the gathered bytes over, put the console back, end the process.
BOOL WINAPI EndOnConsoleEvent(DWORD event) {
  HandOverFilesFromSignal();
  FinishConsoleFromSignal();
  ExitProcess(event == CTRL_C_EVENT ? kStatusOnCtrlC : kStatusOnOtherEnds);
}

}  // namespace

// Ctrl-C, Ctrl-Break and closing the console window; a file-size limit has no Windows form.
void InstallInterruptHandlers() {
  SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
}

}  // namespace wendrop::platform
