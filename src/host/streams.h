#pragma once

// The standard streams as the program finds them when it starts. One implementation per host.

namespace wendrop::host {

// Opens the null device as each of standard input, output and error that the program was
// started with closed, so that no file it opens later takes that place and is written as the
// screen or the error stream. Called first thing, before anything else is opened; a stream
// that is open stays as it is.
void OpenClosedStandardStreams();

}  // namespace wendrop::host
