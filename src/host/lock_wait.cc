#include "host/lock_wait.h"

#include "fault.h"
#include "host/errors.h"

namespace wendrop::host {

namespace {

constexpr int kStepMilliseconds = 20;

}  // namespace

std::int16_t LockForWriting(Handle handle, int patienceMilliseconds) {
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
    if (waited >= patienceMilliseconds) {
      return kFaultPermissionDenied;
    }
    PauseForLock(kStepMilliseconds);
  }
}

// A refused access (75) is another program's hold when the host's error behind it is one that
// a lock's refusal would be tried again for: Windows's sharing and lock violations. Linux refuses
// no open so, and its refusals of access are never tried again.
std::int16_t OpenWhenNotHeld(std::string_view dosName, Access access, Create create,
                             int patienceMilliseconds, Handle& handle, std::string& hostPath) {
  for (int waited = 0;; waited += kStepMilliseconds) {
    const std::int16_t fault = Open(dosName, access, create, handle, hostPath);
    const Refusal refusal = TakeRefusal();
    const bool held = fault == kFaultPathFileAccessError && refusal.faultNumber == fault &&
                      LockRefusalOf(refusal.hostError) == LockRefusal::TryAgain;
    if (!held) {
      KeepRefusal(refusal);  // as Open left it
      return fault;
    }
    // The host's error stays behind the fault, so that the report names the hold.
    if (waited >= patienceMilliseconds) {
      return FaultForError(refusal.hostError, kFaultPermissionDenied);
    }
    PauseForLock(kStepMilliseconds);
  }
}

}  // namespace wendrop::host
