#pragma once

// The standard streams: as the program finds them when it starts, and written whole. One
// implementation per host.

#include <string>
#include <string_view>

namespace wendrop::host {

// Opens the null device as each of standard input, output and error that the program was
// started with closed, so that no file it opens later takes that place and is written as the
// screen or the error stream. Called first thing, before anything else is opened; a stream
// that is open stays as it is.
//
// A stream found closed stays closed to the program's writes: each one is refused as the host
// refuses a write to a closed stream ("Bad file descriptor"), so that the null device is never
// taken for a reader that got the text, and a file that took the stream's place when the null
// device could not be opened never gets the bytes. On Windows nothing is opened or kept: a
// missing stream refuses writes by itself.
void OpenClosedStandardStreams();
enum class StandardStream { Output, Error };
// Whether OpenClosedStandardStreams found the stream closed; async-signal-safe.
bool StartedWithout(StandardStream stream);
// A reader of standard output that went away (a closed pipe) makes a write fail instead of
// ending the program.
void IgnoreBrokenPipes();

// Writes all of `bytes` to standard output or standard error, as they are: "" when the host
// took them, else its reason, such as "No space left on device".
std::string WriteToOutput(std::string_view bytes);
std::string WriteToError(std::string_view bytes);
// Async-signal-safe: as much of `bytes` as the host takes, a refusal dropped.
void WriteToOutputFromSignal(std::string_view bytes);
void WriteToErrorFromSignal(std::string_view bytes);

}  // namespace wendrop::host
