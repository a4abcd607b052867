#include "platform/interrupts.h"

#include <windows.h>

#include <string_view>

#include "platform/console.h"
#include "platform/text_file.h"

namespace wendrop::platform {

namespace {

// The statuses a Linux run ends with for the same requests: SIGINT is 2, SIGTERM 15.
constexpr UINT kStatusOnCtrlC = 128 + 2;
constexpr UINT kStatusOnOtherEnds = 128 + 15;

StopLine stopLine;

void WriteToError(std::string_view text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

std::string_view EventName(DWORD event) {
  switch (event) {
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

// Written once the files are handed over, which holds their turn for good, so that no path can
// change while it is read.
void WriteStopLine(DWORD event) {
  WriteToError(stopLine.lead);
  WriteToError(EventName(event));
  const std::string_view path = OpenHostPathFromSignal(stopLine.fileNumber);
  if (!path.empty()) {
    WriteToError(stopLine.fileLead);
    WriteToError(path);
    WriteToError(stopLine.fileTail);
  }
  WriteToError("\n");
}

// Windows calls this on a thread of its own while the run goes on, so it does only what a
// signal handler would: hand the gathered bytes over, put the console back, say why the run
// stopped, end the process.
BOOL WINAPI EndOnConsoleEvent(DWORD event) {
  HandOverFilesFromSignal();
  FinishConsoleFromSignal();
  WriteStopLine(event);
  ExitProcess(event == CTRL_C_EVENT ? kStatusOnCtrlC : kStatusOnOtherEnds);
}

}  // namespace

// Ctrl-C, Ctrl-Break and closing the console window; a file-size limit has no Windows form.
void InstallInterruptHandlers(const StopLine& line) {
  stopLine = line;
  SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
}

}  // namespace wendrop::platform
