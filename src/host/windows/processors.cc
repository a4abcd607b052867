/*
 * Counts the set bits of the process affinity mask, so 0b1011 gives 3; without a usable mask it
 * takes the hardware count, or 1.
 */
#include "host/processors.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace wendrop::host {

int ProcessorCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    return std::popcount(static_cast<unsigned long long>(process));
  }
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace wendrop::host
