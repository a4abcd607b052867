/*
 * Joins only a joinable thread, since std::thread::join throws for one that is not.
 */
#include "host/threads.h"

namespace wendrop::host {

void JoinThread(Thread& thread) {
  if (thread.running.joinable()) {
    thread.running.join();
  }
}

}  // namespace wendrop::host
