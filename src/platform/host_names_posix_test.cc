/*
 * Checks the mapping against real files and directories made by the fixture. The relative names
 * resolve only if the current directory is the one WriteHostFile writes under, while the drive
 * tests build absolute paths from Root().
 */
#include "platform/host_names.h"

#include <stdlib.h>

#include "test_support.h"

namespace wendrop::platform {

using HostNamesTest = TempDirTest;

// In the last case NEW is absent, so it keeps its spelling, and FILE does too because NEW cannot
// be listed.
TEST_F(HostNamesTest, EachComponentTakesTheHostSpelling) {
  WriteHostFile("bbs/mwork/callers.log", "");
  WriteHostFile("bbs/display/welcome.bbs", "");
  const struct {
    const char* dosName;
    const char* hostPath;
  } cases[] = {
      {"BBS\\MWORK\\CALLERS.LOG", "bbs/mwork/callers.log"},
      {"bbs/mwork/callers.log", "bbs/mwork/callers.log"},
      {"BBS\\\\MWORK//CALLERS.LOG", "bbs/mwork/callers.log"},
      {"BBS\\DISPLAY\\TODAY.BBS", "bbs/display/TODAY.BBS"},  // not there yet
      {"NEW\\FILE", "NEW/FILE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosName);
    EXPECT_EQ(c.hostPath, ResolveHostPath(c.dosName));
  }
}

TEST_F(HostNamesTest, ExactMatchWinsThenTheFirstInByteOrder) {
  // The three names must be separate directories, so this needs a file system that tells case
  // apart.
  WriteHostFile("Logs/a", "");
  WriteHostFile("logs/a", "");
  WriteHostFile("LOGS/a", "");
  EXPECT_EQ("logs", ResolveHostPath("logs"));
  EXPECT_EQ("LOGS", ResolveHostPath("LOGS"));
  EXPECT_EQ("LOGS", ResolveHostPath("lOgS"));  // "LOGS" < "Logs" < "logs"
}

TEST_F(HostNamesTest, DriveLettersMapThroughTheEnvironment) {
  WriteHostFile("srv/bbs/mwork/callers.log", "");
  setenv("WENDROP_DRIVE_D", (Root() + "/srv").c_str(), 1);
  EXPECT_EQ(Root() + "/srv/bbs/mwork/callers.log", ResolveHostPath("D:\\BBS\\MWORK\\CALLERS.LOG"));
  // Without a separator after the colon, the name still starts at the drive's directory.
  EXPECT_EQ(Root() + "/srv/bbs", ResolveHostPath("d:bbs"));
  EXPECT_EQ(Root() + "/srv", ResolveHostPath("D:"));
  EXPECT_EQ("/", ResolveHostPath("\\"));
  EXPECT_EQ("/tmp", ResolveHostPath("\\tmp"));
}

TEST_F(HostNamesTest, DriveWithoutMappingIsFault68) {
  EXPECT_EQ(68, FaultNumberOf([] { ResolveHostPath("Q:\\BBS"); }));
  // The first check needs the variable unset; this one covers a variable that is set but empty.
  setenv("WENDROP_DRIVE_Q", "", 1);
  EXPECT_EQ(68, FaultNumberOf([] { ResolveHostPath("Q:"); }));
}

}  // namespace wendrop::platform
