#include "driver/run.h"
#include "platform/command_line.h"
#include "platform/host_streams.h"

int main(int argc, char** argv) {
  wendrop::platform::OpenClosedStandardStreams();
  wendrop::platform::SetCommandLine(argc, argv);
  return wendrop::driver::RunWendrop();
}
