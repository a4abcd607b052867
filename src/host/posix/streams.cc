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

std::string WriteAllOrReason(int descriptor, std::string_view bytes) {
  int error = 0;
  return WriteAll(descriptor, bytes, error) ? "" : ErrorText(error);
}

}  // namespace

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

void IgnoreBrokenPipes() {
  std::signal(SIGPIPE, SIG_IGN);
}

std::string WriteToOutput(std::string_view bytes) {
  return WriteAllOrReason(STDOUT_FILENO, bytes);
}

std::string WriteToError(std::string_view bytes) {
  return WriteAllOrReason(STDERR_FILENO, bytes);
}

void WriteToOutputFromSignal(std::string_view bytes) {
  int ignored = 0;
  WriteAll(STDOUT_FILENO, bytes, ignored);
}

void WriteToErrorFromSignal(std::string_view bytes) {
  int ignored = 0;
  WriteAll(STDERR_FILENO, bytes, ignored);
}

}  // namespace wendrop::host
