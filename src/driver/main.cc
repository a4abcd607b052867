#include "driver/failure_line.h"
#include "driver/run.h"
#include "host/command_line.h"
#include "host/streams.h"
#include "platform/interrupts.h"

// The stop's handling comes first, before anything else happens, so that a stop in the first
// moments ends the run as a later one does: with its line and 128 plus the signal's number.
int main(int argc, char** argv) {
  wendrop::platform::InstallInterruptHandlers(wendrop::driver::kStopLine);
  wendrop::host::OpenClosedStandardStreams();
  wendrop::host::SetCommandLine(argc, argv);
  return wendrop::driver::RunWendrop();
}
