#pragma once

// Stops from outside: on Linux the signals whose default course ends the process, on Windows
// Ctrl-C, Ctrl-Break and the console's closing. One implementation per host. What a stop does is
// platform/interrupts.cc's to say; the host offers the pieces it is made of, each safe to call
// from a signal handler.

#include <string_view>

namespace wendrop::host {

// Called on a stop with its number: the signal's on Linux, the console event's on Windows. It
// calls only async-signal-safe functions and ends with EndAfterStop. On Windows it runs on a
// thread of its own while the run goes on.
using StopHandler = void (*)(int stop);

// Has the host call `handler` on every stop that would end the process. A host takes a signal
// handler as a function, so this is the one place where the program hands one to be called:
// the platform's handler. Signals the program was started with ignored stay ignored, and one
// that another part of the process handles already (a sanitizer's) stays its. On Linux a
// file-size limit then makes a write fail instead of ending the process, and a signal handled
// here that the program was started with blocked is unblocked, so that one already sent is
// handled at once.
void InstallStopHandler(StopHandler handler);

// The stop's name as a shell's kill or the console names it: "SIGTERM", "SIGRTMIN+3", "Ctrl-C".
// Formed in `room` when it has to be, so that nothing is allocated.
std::string_view StopName(int stop, char (&room)[32]);

// From here the run's own end stands, its status decided and its files closed: a stop that
// comes later no longer ends the run. On Linux the stops from outside are blocked, so one that
// comes is dropped with the process; the signals of a fault of the program itself still take
// their course. On Windows, where a stop is handled on a thread of its own, a handler that has
// begun finishes first and ends the process as the stop; one that comes later waits until the
// process has ended.
void RefuseStops();

// While held, a stop waits: on Linux the stops from outside are blocked on the calling thread,
// and a thread it starts meanwhile keeps them blocked for good; the signals of a fault of the
// program itself still take their course. On Windows the handler waits for the turn before it
// begins. Held by one thread at a time, never nested.
void HoldStops();
void ReleaseStops();

// Ends the process as the stop would have, every handle closed: with status 128 plus the
// signal's number, or, for a signal that reports a fault of the program itself, by that
// signal's default course, core and all. On Windows with 130 for Ctrl-C, else 143, the
// statuses of a Linux run stopped by SIGINT and SIGTERM.
[[noreturn]] void EndAfterStop(int stop);

}  // namespace wendrop::host
