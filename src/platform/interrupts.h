#pragma once

// How the run ends when the host stops it from outside.

#include <string_view>

namespace wendrop::platform {

// The line a stop leaves on standard error, after the final screen: `lead`, the stop's name
// ("SIGTERM"; on Windows "Ctrl-C", "Ctrl-Break" or the console's closing), then, while a file
// is open under `fileNumber`, `fileLead`, its host path in its visible form (visible_name.h)
// and `fileTail`; and a line end. The texts must last as long as the run: the handler forms the
// line without allocating.
struct StopLine {
  std::string_view lead;
  int fileNumber = 0;
  std::string_view fileLead;
  std::string_view fileTail;
};

// Ctrl-C, a hang-up, a termination request or any other signal whose default course would end
// the process ends the run at once with status 128 plus the signal's number (on Windows: 130
// for Ctrl-C, 143 for Ctrl-Break and closing the console): every file keeps the bytes written so
// far, a live terminal is put back, any other output gets the screen as it stood, and no
// error-log entry is written. A signal that reports a fault of the program itself takes its
// default course after that, core and all. Signals the program was started with ignored stay
// ignored; one it was started with blocked is let through. On Linux a file-size limit is
// reported as a full disk (fault 61) instead of killing the program, and a closed screen pipe
// does not end the run. Installed first thing, before the standard streams are looked at: a
// stop before the console starts writes no screen, only its line.
void InstallInterruptHandlers(const StopLine& stopLine);

// The run's own end has come, its status decided and every file closed: a stop that comes from
// here on no longer ends it, so that a run that finished never says it was stopped. A stop
// that came first ends the run as a stop.
void EndStopsFromOutside();

// While held, a stop from outside waits, so that a run on several threads can change its files
// and its screen together and a stop never finds one changed without the other: on Linux the
// ending signals are blocked on the calling thread (threads it starts meanwhile keep them blocked
// for good, so that a stop is always handled on the run's own thread), on Windows the console
// event's handler waits for the turn. Held by one thread at a time, never nested.
void HoldStopsFromOutside();
void ReleaseStopsFromOutside();

struct StopsHeld {
  StopsHeld() { HoldStopsFromOutside(); }
  ~StopsHeld() { ReleaseStopsFromOutside(); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;
};

}  // namespace wendrop::platform
