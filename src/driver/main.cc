#include "driver/run.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  wendrop::platform::SetCommandLine(argc, argv);
  return wendrop::driver::RunWendrop();
}
