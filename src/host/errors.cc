// The host's last refusal, kept the same way on every host.

#include "host/errors.h"

namespace wendrop::host {

namespace {

// Each thread's own, as the host's error code is: a thread that reads ahead takes its refusal
// and hands it on with what it read.
thread_local Refusal lastRefusal;

}  // namespace

std::int16_t FaultForError(int hostError, std::int16_t faultNumber) {
  lastRefusal = {hostError, faultNumber};
  return faultNumber;
}

Refusal TakeRefusal() {
  const Refusal refusal = lastRefusal;
  lastRefusal = {};
  return refusal;
}

}  // namespace wendrop::host
