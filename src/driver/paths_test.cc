/*
 * Checks both built paths after the directory passes through WithTrailingBackslash, with and
 * without a final backslash.
 */
#include "driver/paths.h"

#include "test_support.h"

namespace wendrop::driver {

TEST(Paths, HostDirectoryGetsOneBackslash) {
  const struct {
    const char* hostDirectory;
    const char* callersLog;
    const char* bulletin;
  } cases[] = {
      {"D:\\BBS", "D:\\BBS\\mwork\\callers.log", "D:\\BBS\\display\\TODAY.BBS"},
      {"D:\\BBS\\", "D:\\BBS\\mwork\\callers.log", "D:\\BBS\\display\\TODAY.BBS"},
      {"D:", "D:\\mwork\\callers.log", "D:\\display\\TODAY.BBS"},
      {"D:\\BBS ", "D:\\BBS \\mwork\\callers.log", "D:\\BBS \\display\\TODAY.BBS"},
      {"/srv/bbs", "/srv/bbs\\mwork\\callers.log", "/srv/bbs\\display\\TODAY.BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostDirectory);
    // Only the last byte counts: "D:\BBS " ends in a space and "/srv/bbs" in a letter, so both
    // gain a backslash, and the forward slashes stay.
    const std::string hostDirectory = WithTrailingBackslash(c.hostDirectory);
    EXPECT_EQ(c.callersLog, CallersLogPath(hostDirectory));
    EXPECT_EQ(c.bulletin, BulletinPath(hostDirectory, "TODAY.BBS"));
  }
}

}  // namespace wendrop::driver
