#include "host/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/errors.h"
#include "host/posix/retry_after_signal.h"

namespace wendrop::host {

namespace {

// All of `bytes` to the descriptor, or as much as it takes: false, with the host's error code
// in `error`, when it refused the rest. Async-signal-safe.
bool WriteAll(int descriptor, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t written =
        RetryAfterSignal(-1, [&] { return write(descriptor, bytes.data(), bytes.size()); });
    if (written <= 0) {
      error = written < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Which standard streams the program was started without, by number; a stop's handler reads
// them.
volatile std::sig_atomic_t startedWithout[STDERR_FILENO + 1] = {};

// Async-signal-safe, as WriteAll; a stream the program was started without is refused.
bool WriteToStream(int descriptor, std::string_view bytes, int& error) {
  if (startedWithout[descriptor] != 0) {
    error = EBADF;
    return false;
  }
  return WriteAll(descriptor, bytes, error);
}

std::string WriteToStreamOrReason(int descriptor, std::string_view bytes) {
  int error = 0;
  return WriteToStream(descriptor, bytes, error) ? "" : ErrorText(error);
}

}  // namespace

// A new descriptor takes the lowest free number, so with 0 and 1 closed the callers log would
// be standard input and the bulletin standard output. The streams are filled in order: when
// one is found closed, every lower one is open, so the null device lands in its place. A stream
// is marked before the null device is opened, so that a stop meanwhile writes nothing there.
void OpenClosedStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
      startedWithout[stream] = 1;
      open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

bool StartedWithout(StandardStream stream) {
  return startedWithout[stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO] != 0;
}

void IgnoreBrokenPipes() {
  std::signal(SIGPIPE, SIG_IGN);
}

std::string WriteToOutput(std::string_view bytes) {
  return WriteToStreamOrReason(STDOUT_FILENO, bytes);
}

std::string WriteToError(std::string_view bytes) {
  return WriteToStreamOrReason(STDERR_FILENO, bytes);
}

void WriteToOutputFromSignal(std::string_view bytes) {
  int ignored = 0;
  WriteToStream(STDOUT_FILENO, bytes, ignored);
}

void WriteToErrorFromSignal(std::string_view bytes) {
  int ignored = 0;
  WriteToStream(STDERR_FILENO, bytes, ignored);
}

}  // namespace wendrop::host
