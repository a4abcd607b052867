#include "host/streams.h"

namespace wendrop::host {

// Windows gives a file that the program opens a handle of its own, never the place of a
// standard stream, and the C runtime keeps the numbers 0 to 2 for the streams even when they
// are missing: nothing to do.
void OpenClosedStandardStreams() {}

}  // namespace wendrop::host
