/*
 * Polls for a file's write lock until it is taken, proves unavailable there, fails or patience
 * ends.
 */
#include "host/lock_wait.h"

#include "host/errors.h"
#include "platform/fault.h"

namespace wendrop::host {

std::int16_t LockForWriting(Handle handle, int patienceMilliseconds) {
  constexpr int kStepMilliseconds = 20;
  for (int waited = 0;; waited += kStepMilliseconds) {
    const int refusal = TryLockForWriting(handle);
    if (refusal == 0) {
      return 0;
    }
    switch (LockRefusalOf(refusal)) {
      case LockRefusal::NoLocks:
        return 0;
      case LockRefusal::Fault:
        return FaultForError(refusal);
      case LockRefusal::TryAgain:
        break;
    }
    // Tested after the try, so patience 0 still tries once; 50 tries at 0, 20, 40 and 60 ms.
    if (waited >= patienceMilliseconds) {
      return platform::kFaultPermissionDenied;
    }
    PauseForLock(kStepMilliseconds);
  }
}

}  // namespace wendrop::host
