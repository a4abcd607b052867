#pragma once

// Threads of the program's own, the same on every host: each runs one named function of the
// program on its state and is joined before that state goes.

#include <functional>
#include <new>
#include <system_error>
#include <thread>

namespace wendrop::host {

struct Thread {
  std::thread running;
};

// Starts `work(state)` on a thread of its own in `thread`, which runs none; false, with nothing
// started, when the host gives no thread (the account's limit of processes reached, no memory
// for the thread's stack). That is no fault: a caller has a way to do without.
template <typename State>
[[nodiscard]] bool StartThread(Thread& thread, void (*work)(State&), State& state) {
  try {
    thread.running = std::thread(work, std::ref(state));
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Waits for the thread's function to return; nothing for a thread never started or already
// joined.
inline void JoinThread(Thread& thread) {
  if (thread.running.joinable()) {
    thread.running.join();
  }
}

}  // namespace wendrop::host
