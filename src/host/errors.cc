// The host's last refusal, kept the same way on every host.

#include "host/errors.h"

namespace wendrop::host {

namespace {

Refusal lastRefusal;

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
