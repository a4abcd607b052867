#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace wendrop::host {

using HostFilesTest = TempDirTest;

// A cut to nothing takes what the file holds and every block kept for it past its end, so that
// no run leaves a bulletin with room the file system keeps for nothing; only a file already
// empty with no block is left as it is, which a file system may take for one being replaced.
TEST_F(HostFilesTest, ACutToNothingLeavesNoBlockKeptPastTheEnd) {
  const struct {
    const char* name;
    std::string bytes;
    off_t kept;  // bytes kept for the file past its end
  } cases[] = {
      {"empty", "", 0},
      {"holding bytes", std::string(100000, 'x'), 0},
      {"empty with blocks kept", "", 1024 * 1024},
      {"holding bytes and blocks kept", "row\r\n", 1024 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile("CUT.TXT", c.bytes);
    const int descriptor = open("CUT.TXT", O_WRONLY);
    ASSERT_LE(0, descriptor);
    if (c.kept > 0 && fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, c.kept) != 0) {
      close(descriptor);
      GTEST_SKIP() << "this file system keeps no blocks past a file's end";
    }
    EXPECT_EQ(0, Cut(descriptor, 0));
    struct stat info {};
    ASSERT_EQ(0, fstat(descriptor, &info));
    close(descriptor);
    EXPECT_EQ(0, info.st_size);
    EXPECT_EQ(0, info.st_blocks);
  }
}

}  // namespace wendrop::host
