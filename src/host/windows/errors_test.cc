#include "host/errors.h"

#include <windows.h>

#include "test_support.h"

namespace wendrop::host {

// A file system without locks answers the lock with one of two errors: the file is written
// without a lock, rather than waited for or given up as a fault. Another program's hold on the
// file, a sharing violation at its open, is waited for as another run's lock is.
TEST(HostErrors, ARefusedLockIsWaitedForOrWrittenWithoutOrAFault) {
  const struct {
    DWORD hostError;
    LockRefusal refusal;
  } cases[] = {
      {ERROR_LOCK_VIOLATION, LockRefusal::TryAgain},    {ERROR_IO_PENDING, LockRefusal::TryAgain},
      {ERROR_SHARING_VIOLATION, LockRefusal::TryAgain}, {ERROR_NOT_SUPPORTED, LockRefusal::NoLocks},
      {ERROR_INVALID_FUNCTION, LockRefusal::NoLocks},   {ERROR_ACCESS_DENIED, LockRefusal::Fault},
      {ERROR_INVALID_HANDLE, LockRefusal::Fault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostError);
    EXPECT_EQ(c.refusal, LockRefusalOf(static_cast<int>(c.hostError)));
  }
}

}  // namespace wendrop::host
