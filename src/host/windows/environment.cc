#include "host/environment.h"

#include <windows.h>

namespace wendrop::host {

// The process's own variables, which SetEnvironmentVariable changes, rather than the C runtime's
// copy of them.
std::string Variable(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) {
    return {};
  }
  std::string value(size, '\0');
  value.resize(GetEnvironmentVariableA(name, value.data(), size));
  return value;
}

}  // namespace wendrop::host
