#pragma once

// The processors there are for work that threads share out.

namespace wendrop::platform {

// How many processors the host lets the program run on now, at least 1.
int ProcessorCount();

}  // namespace wendrop::platform
