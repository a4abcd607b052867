#pragma once

// Threads of the program's own, the same on every host: each runs one named function of the
// program on its state and is joined before that state goes.

#include <functional>
#include <thread>

namespace wendrop::host {

struct Thread {
  std::thread running;
};

// Starts `work(state)` on a thread of its own.
template <typename State>
Thread StartThread(void (*work)(State&), State& state) {
  return Thread{std::thread(work, std::ref(state))};
}

// Waits for the thread's function to return; nothing for a thread never started or already
// joined.
void JoinThread(Thread& thread);

}  // namespace wendrop::host
