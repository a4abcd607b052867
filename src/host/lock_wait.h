#pragma once

// The two pieces of the wait for a write lock that differ by host; the waits themselves, the
// same on every host, are LockForWriting and OpenWhenNotHeld (host/files.h).

#include "host/files.h"

namespace wendrop::host {

// Takes the exclusive lock on the file without waiting: 0, or the host's error for the refusal.
int TryLockForWriting(Handle handle);
// Lets `milliseconds` pass before the next try.
void PauseForLock(int milliseconds);

}  // namespace wendrop::host
