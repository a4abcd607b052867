/*
 * Passes the host layer's processor count on to platform callers unchanged.
 */
#include "platform/processors.h"

#include "host/processors.h"

namespace wendrop::platform {

int ProcessorCount() {
  return host::ProcessorCount();
}

}  // namespace wendrop::platform
