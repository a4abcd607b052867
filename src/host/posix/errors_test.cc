#include "host/errors.h"

#include <cerrno>

#include "test_support.h"

namespace wendrop::host {

// A file system without locks answers the lock with one of three errors: the file is written
// without a lock, rather than waited for or given up as a fault.
TEST(HostErrors, ARefusedLockIsWaitedForOrWrittenWithoutOrAFault) {
  const struct {
    int hostError;
    LockRefusal refusal;
  } cases[] = {
      {EWOULDBLOCK, LockRefusal::TryAgain},
      {EINTR, LockRefusal::TryAgain},
      {ENOLCK, LockRefusal::NoLocks},
      {EOPNOTSUPP, LockRefusal::NoLocks},
      {EINVAL, LockRefusal::NoLocks},
      {EBADF, LockRefusal::Fault},
      {EIO, LockRefusal::Fault},
      {EACCES, LockRefusal::Fault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostError);
    EXPECT_EQ(c.refusal, LockRefusalOf(c.hostError));
  }
}

}  // namespace wendrop::host
