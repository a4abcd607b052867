/*
 * Checks that ResolvePath takes the spelling of a DOS name from what lies on disk and its drive
 * from a WENDROP_DRIVE_ variable, and faults with 68 when the drive has none.
 */
#include "host/posix/names.h"

#include <stdlib.h>

#include "test_support.h"

namespace wendrop::host {

using HostNamesTest = TempDirTest;

TEST_F(HostNamesTest, EachComponentTakesTheHostSpelling) {
  // With just these two files, TODAY.BBS keeps its given case below the matched bbs/display, and
  // NEW\FILE, matching nothing, changes only its separator.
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
    EXPECT_EQ(c.hostPath, ResolvePath(c.dosName));
  }
}

TEST_F(HostNamesTest, ExactMatchWinsThenTheFirstInByteOrder) {
  // These three can stand side by side only on a case-sensitive file system.
  WriteHostFile("Logs/a", "");
  WriteHostFile("logs/a", "");
  WriteHostFile("LOGS/a", "");
  EXPECT_EQ("logs", ResolvePath("logs"));
  EXPECT_EQ("LOGS", ResolvePath("LOGS"));
  EXPECT_EQ("LOGS", ResolvePath("lOgS"));  // "LOGS" < "Logs" < "logs"
}

TEST_F(HostNamesTest, DriveLettersMapThroughTheEnvironment) {
  WriteHostFile("srv/bbs/mwork/callers.log", "");
  setenv("WENDROP_DRIVE_D", (Root() + "/srv").c_str(), 1);
  EXPECT_EQ(Root() + "/srv/bbs/mwork/callers.log", ResolvePath("D:\\BBS\\MWORK\\CALLERS.LOG"));
  // Without a separator after the colon, the rest still starts at the mapped directory.
  EXPECT_EQ(Root() + "/srv/bbs", ResolvePath("d:bbs"));
  EXPECT_EQ(Root() + "/srv", ResolvePath("D:"));
  EXPECT_EQ("/", ResolvePath("\\"));
  EXPECT_EQ("/tmp", ResolvePath("\\tmp"));
}

TEST_F(HostNamesTest, DriveWithoutMappingIsFault68) {
  EXPECT_EQ(68, FaultNumberOf([] { ResolvePath("Q:\\BBS"); }));
  // An empty value counts as no mapping.
  setenv("WENDROP_DRIVE_Q", "", 1);
  EXPECT_EQ(68, FaultNumberOf([] { ResolvePath("Q:"); }));
}

}  // namespace wendrop::host
