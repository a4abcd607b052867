// The host's last refusal, kept the same way on every host.

#include "host/errors.h"

#include <utility>

#include "fault.h"

namespace wendrop::host {

namespace {

// Each thread's own, as the host's error code is: a thread that reads ahead takes its refusal
// and hands it on with what it read.
thread_local Refusal lastRefusal;

}  // namespace

std::int16_t FaultForError(int hostError, std::int16_t faultNumber) {
  lastRefusal = {};
  lastRefusal.hostError = hostError;
  lastRefusal.faultNumber = faultNumber;
  return faultNumber;
}

Refusal TakeRefusal() {
  Refusal refusal = std::move(lastRefusal);
  lastRefusal = {};
  return refusal;
}

Refusal& LastRefusal() {
  return lastRefusal;
}

void KeepRefusal(const Refusal& refusal) {
  lastRefusal = refusal;
}

std::int16_t RefuseAs(RefusalCause cause) {
  lastRefusal = {};
  lastRefusal.faultNumber = kFaultPathFileAccessError;
  lastRefusal.cause = cause;
  return lastRefusal.faultNumber;
}

}  // namespace wendrop::host
