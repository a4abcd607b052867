// Windows takes DOS names natively: drive letters, backslashes and any case reach the file as
// they are, and the file attributes decide what is a normal file.

#include "platform/text_file.h"

#include "test_support.h"

namespace wendrop::platform {

using TextFileTest = TempDirTest;

TEST_F(TextFileTest, DriveLetterPathsInAnyCase) {
  WriteHostFile("host/bbs/mwork/callers.log", "line\r\n");
  ASSERT_EQ(':', Root()[1]);  // a drive letter starts the temporary directory's path
  const std::string directory = Root() + "\\HOST\\BBS\\MWORK\\";
  OpenFile(1, directory + "CALLERS.LOG", FileMode::Read);
  EXPECT_EQ("line", ReadLine(1));
  CloseFile(1);
  EXPECT_EQ(76, FaultNumberOf([&] { OpenFile(1, directory + "GONE\\X.LOG", FileMode::Read); }));
  DeleteFile(directory + "callers.log", IdentityOfHostFile(directory + "callers.log"));
  EXPECT_FALSE(HostFileExists("host/bbs/mwork/callers.log"));
}

TEST_F(TextFileTest, OthersMayReadAndWriteAnOpenFile) {
  WriteHostFile("shared.txt", "first");
  OpenFile(1, "shared.txt", FileMode::Append);
  EXPECT_EQ(0, FaultNumberOf([] { OpenFile(2, "shared.txt", FileMode::Read); }));
  EXPECT_EQ(0, FaultNumberOf([] { OpenFile(3, "shared.txt", FileMode::Probe); }));
  EXPECT_EQ("first", ReadLine(2));
  CloseAllFiles();
}

// Only a normal file is deleted, and only the one named: no pattern, no directory.
TEST_F(TextFileTest, HiddenAndSystemFilesAreNotDeleted) {
  WriteHostFile("d/hidden.txt", "");
  WriteHostFile("d/system.txt", "");
  WriteHostFile("d/normal.txt", "");
  MakeHidden("d\\hidden.txt");
  MakeSystemFile("d\\system.txt");
  EXPECT_EQ(
      75, FaultNumberOf([] { DeleteFile("d\\hidden.txt", IdentityOfHostFile("d\\hidden.txt")); }));
  EXPECT_EQ(
      75, FaultNumberOf([] { DeleteFile("d\\system.txt", IdentityOfHostFile("d\\system.txt")); }));
  EXPECT_EQ(64, FaultNumberOf([] { DeleteFile("d\\*.*", FileIdentity{}); }));
  EXPECT_EQ(75, FaultNumberOf([] { DeleteFile("d\\", FileIdentity{}); }));
  EXPECT_EQ(75, FaultNumberOf([] { DeleteFile("d", FileIdentity{}); }));
  EXPECT_TRUE(HostFileExists("d/hidden.txt"));
  EXPECT_TRUE(HostFileExists("d/system.txt"));
  EXPECT_TRUE(HostFileExists("d/normal.txt"));
  DeleteFile("d\\normal.txt", IdentityOfHostFile("d\\normal.txt"));
  EXPECT_FALSE(HostFileExists("d/normal.txt"));
}

}  // namespace wendrop::platform
