#pragma once

// How the run ends when the host stops it from outside.

namespace wendrop::platform {

// Ctrl-C, a hang-up or a termination request ends the run at once with status 128 plus the
// signal's number (on Windows: 130 for Ctrl-C, 143 for Ctrl-Break and closing the console):
// every file keeps the bytes written so far, the terminal is put back, and no error-log entry
// is written. On Linux a file-size limit is reported as a full disk (fault 61) instead of
// killing the program.
void InstallInterruptHandlers();

}  // namespace wendrop::platform
