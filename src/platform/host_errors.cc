// The host's last refusal, kept the same way on every host.

#include "platform/host_errors.h"

namespace wendrop::platform {

namespace {

HostRefusal lastRefusal;

}  // namespace

std::int16_t FaultForHostError(int hostError, std::int16_t faultNumber) {
  lastRefusal = {hostError, faultNumber};
  return faultNumber;
}

HostRefusal TakeHostRefusal() {
  const HostRefusal refusal = lastRefusal;
  lastRefusal = {};
  return refusal;
}

}  // namespace wendrop::platform
