/*
 * Looks up environment variables; an unset one reads like an empty one.
 */
#include "host/environment.h"

#include <cstdlib>

namespace wendrop::host {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace wendrop::host
