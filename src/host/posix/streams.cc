#include "host/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace wendrop::host {

// A new descriptor takes the lowest free number, so with 0 and 1 closed the callers log would
// be standard input and the bulletin standard output. The streams are filled in order: when
// one is found closed, every lower one is open, so the null device lands in its place.
void OpenClosedStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
      open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace wendrop::host
