#include "host/posix/retry_after_signal.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "host/files.h"
#include "test_support.h"

namespace wendrop::host {

namespace {

// A call that fails with each of `errors` in turn, then gives 7; counts how often it was made.
struct ScriptedCall {
  std::vector<int> errors;
  int made = 0;

  int operator()() {
    if (static_cast<std::size_t>(made) < errors.size()) {
      errno = errors[static_cast<std::size_t>(made++)];
      return -1;
    }
    ++made;
    return 7;
  }
};

TEST(RetryAfterSignal, MakesTheCallAgainOnlyWhileASignalCutItShort) {
  const struct {
    const char* name;
    std::vector<int> errors;
    int result;
    int made;
  } cases[] = {
      {"done at once", {}, 7, 1},
      {"cut short twice", {EINTR, EINTR}, 7, 3},
      {"refused", {EIO, EINTR}, -1, 1},
      {"cut short, then refused", {EINTR, ENOSPC}, -1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedCall call{c.errors};
    errno = EINTR;  // left by some earlier call: a success is still not made again
    EXPECT_EQ(c.result, RetryAfterSignal(-1, [&] { return call(); }));
    EXPECT_EQ(c.made, call.made);
    if (c.result == -1) {
      EXPECT_EQ(c.errors[static_cast<std::size_t>(c.made - 1)], errno);
    }
  }
}

void Ignore(int) {}

// A real read from a pipe, cut short by a signal whose handler returns: the bytes written after
// the signal still arrive, with no fault.
TEST(RetryAfterSignal, ReadCutShortBySignalGoesOn) {
  struct sigaction handler {};
  handler.sa_handler = Ignore;  // no SA_RESTART: the read fails with EINTR
  struct sigaction before {};
  ASSERT_EQ(0, sigaction(SIGUSR1, &handler, &before));
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  const pthread_t reader = pthread_self();
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(2, write(ends[1], "ok", 2));
  });
  char buffer[8] = {};
  std::size_t got = 0;
  EXPECT_EQ(0, Read(ends[0], buffer, sizeof buffer, got));
  writer.join();
  EXPECT_EQ("ok", std::string(buffer, got));
  close(ends[0]);
  close(ends[1]);
  sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace

}  // namespace wendrop::host
