// Linux has no drive letters: each one a setup file names is a host directory, and the host
// tree's lower-case names answer to the upper-cased DOS names.

#include "platform/text_file.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

// The read-only attribute is a file without any write bit: a write bit for the group or for
// others alone leaves the file writable, for the program's own rules at least. Deleting needs
// only the directory's permission, so it shows the rule whoever runs the test.
TEST_F(TextFileTest, OnlyAFileWithoutAnyWriteBitIsReadOnly) {
  const struct {
    mode_t mode;
    int faultNumber;
  } cases[] = {{0644, 0}, {0464, 0}, {0446, 0}, {0444, 75}, {0555, 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteHostFile("f.txt", "x");
    ASSERT_EQ(0, chmod("f.txt", c.mode));
    EXPECT_EQ(c.faultNumber, FaultNumberOf([] { DeleteFile("f.txt"); }));
    EXPECT_EQ(c.faultNumber != 0, HostFileExists("f.txt"));
    chmod("f.txt", 0644);
    std::remove("f.txt");
  }
}

// Output is gathered, so a full disk may first show when the file is closed: the close must
// report it. A file-size limit stands in for the full disk, in a child process of its own.
TEST_F(TextFileTest, ClosingReportsAHandOverTheDiskRefused) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    const int closeFault = FaultNumberOf([] {
      OpenFile(2, "full.txt", FileMode::Write);
      WriteText(2, std::string(100, 'x'));
      CloseFile(2);
    });
    const int closeAllFault = FaultNumberOf([] {
      OpenFile(2, "full2.txt", FileMode::Write);
      WriteText(2, std::string(100, 'y'));
      CloseAllFiles();
    });
    _exit(closeFault == 61 && closeAllFault == 61 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(std::string(10, 'x'), ReadHostFile("FULL.TXT"));  // what fitted stays
  EXPECT_EQ(std::string(10, 'y'), ReadHostFile("FULL2.TXT"));
}

}  // namespace wendrop::platform
