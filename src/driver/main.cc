/*
 * Readies streams and command line, then returns the run's exit status.
 */
#include "driver/run.h"
#include "host/command_line.h"
#include "host/streams.h"

int main(int argc, char** argv) {
  wendrop::host::OpenClosedStandardStreams();
  wendrop::host::SetCommandLine(argc, argv);
  return wendrop::driver::RunWendrop();
}
