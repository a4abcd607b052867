#pragma once

// The run's whole sequence, from the command line to the exit status.

namespace wendrop::driver {

// Exit status: 0 after a normal end, 1 when the setup is absent or incomplete, 2 after a
// run-time fault. A stop from outside ends it as main's handler, installed first, says.
int RunWendrop();

}  // namespace wendrop::driver
