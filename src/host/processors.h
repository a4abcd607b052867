#pragma once

// How many processors the host lets the program run on. One implementation per host.

namespace wendrop::host {

// The processors the program may use now: on Linux those of its affinity mask (a run started
// under `taskset -c 0,1` gets 2), on Windows those of its process affinity mask; at least 1.
int ProcessorCount();

}  // namespace wendrop::host
