#include "host/byte_streams.h"

namespace wendrop::host {

// Linux hands every stream's bytes over as they come.
bool SetStandardInputToBytes(int&) {
  return true;
}

}  // namespace wendrop::host
