// Linux has no drive letters: each one a setup file names is a host directory, and the host
// tree's lower-case names answer to the upper-cased DOS names.

#include "platform/text_file.h"

#include <stdlib.h>

#include "test_support.h"

namespace wendrop::platform {

using TextFileTest = TempDirTest;

TEST_F(TextFileTest, MappedDriveAndLowerCaseTree) {
  WriteHostFile("host/bbs/mwork/callers.log", "line\r\n");
  setenv("WENDROP_DRIVE_D", (Root() + "/host").c_str(), 1);
  OpenFile(1, "d:\\bbs\\mwork\\callers.log", FileMode::Read);
  EXPECT_EQ("line", ReadLine(1));
  CloseFile(1);
  EXPECT_EQ(68, FaultNumberOf([] { OpenFile(1, "E:\\BBS", FileMode::Read); }));
}

}  // namespace wendrop::platform
