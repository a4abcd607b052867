// Linux has no drive letters: each one a setup file names is a host directory, and the host
// tree's lower-case names answer to the upper-cased DOS names.

#include "platform/text_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_files.h"
#include "platform/text_file_table.h"
#include "test_support.h"

namespace wendrop::platform {

using TextFileTest = TempDirTest;

namespace {

// How many of the process's descriptors are open on the file at `path`.
int DescriptorsOn(const std::string& path) {
  const auto file = std::filesystem::canonical(path);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;  // the iterator's own descriptor is closed by now
    count += std::filesystem::read_symlink(entry.path(), gone) == file ? 1 : 0;
  }
  return count;
}

}  // namespace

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

// Nothing that is not a regular file is opened, and nothing waits for one: a pipe with no
// writer would hold a scheduled run up for ever.
TEST_F(TextFileTest, PipesSocketsAndDevicesAreFault75AtOnce) {
  ASSERT_EQ(0, mkfifo("fifo", 0644));
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "socket");
  ASSERT_EQ(0, bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  for (const char* name : {"fifo", "socket", "/dev/null"}) {
    for (const FileMode mode :
         {FileMode::Read, FileMode::Write, FileMode::Append, FileMode::Probe}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(static_cast<int>(mode)));
      EXPECT_EQ(75, FaultNumberOf([name, mode] { OpenFile(1, name, mode); }));
    }
  }
  close(listener);
}

// A log the host is still writing: its last line's CR came first, its LF with the next line.
TEST_F(TextFileTest, LineFeedArrivingAfterItsCarriageReturnIsDropped) {
  WriteHostFile("log.txt", "first\r");
  OpenFile(1, "log.txt", FileMode::Read);
  EXPECT_EQ("first", ReadLineView(1));
  EXPECT_TRUE(AtEndOfFile(1));
  std::ofstream("log.txt", std::ios::binary | std::ios::app) << "\nsecond\r\n\nthird";
  EXPECT_FALSE(AtEndOfFile(1));
  EXPECT_EQ("second", ReadLineView(1));
  EXPECT_EQ("\nthird", ReadLine(1));  // a LF after a CR LF is a byte of the line
  CloseFile(1);
}

// Under the administrator, a file that is a symbolic link is followed only when the
// administrator owns the link; anyone else's is refused and neither it nor its target changes.
// Any other user follows every link.
TEST_F(TextFileTest, LinksAreFollowedUnderTheAdministratorOnlyWhenTheirsToo) {
  const bool administrator = geteuid() == 0;
  const uid_t somebodyElse = 65534;
  WriteHostFile("target.txt", "keep");
  const struct {
    const char* link;
    const char* target;
    bool ownedBySomebodyElse;
  } links[] = {
      {"theirs.bbs", "target.txt", true},
      {"dangling.bbs", "created.txt", true},
      {"mine.bbs", "target.txt", false},
  };
  for (const auto& l : links) {
    ASSERT_EQ(0, symlink(l.target, l.link));
    if (l.ownedBySomebodyElse && administrator) {
      ASSERT_EQ(0, lchown(l.link, somebodyElse, somebodyElse));
    }
  }
  for (const auto& l : links) {
    SCOPED_TRACE(l.link);
    const bool refused = administrator && l.ownedBySomebodyElse;
    for (const FileMode mode : {FileMode::Write, FileMode::Append, FileMode::Probe}) {
      EXPECT_EQ(refused ? 75 : 0, FaultNumberOf([&l, mode] {
                  OpenFile(2, l.link, mode);
                  CloseFile(2);
                }));
    }
    EXPECT_EQ(refused ? 75 : 0, FaultNumberOf([&l] { DeleteFile(l.link); }));
    EXPECT_EQ(refused, HostFileExists(l.link));
  }
  if (administrator) {
    EXPECT_FALSE(HostFileExists("created.txt"));
    EXPECT_EQ("", ReadHostFile("target.txt"));  // written through root's own link
  }
}

// Runs that write one file take turns: the second waits for the first to close it, and gives
// up with fault 70 when it waits too long.
TEST_F(TextFileTest, AWriterWaitsForAnotherToCloseTheFile) {
  OpenFile(2, "shared.txt", FileMode::Write);
  WriteText(2, "first");
  HostHandle other = -1;
  ASSERT_EQ(0, HostOpen(HostPathOf("SHARED.TXT"), HostAccess::WriteOnly, HostCreate::No, other));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(70, HostLockForWriting(other, 200));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  CloseFile(2);
  EXPECT_EQ(0, HostLockForWriting(other, 200));
  HostClose(other);
  EXPECT_EQ("first", ReadHostFile("SHARED.TXT"));
}

// An open for writing that waits too long for another run's lock is fault 70, and leaves the
// file as the other run has it and nothing open: no descriptor, no file under its number.
TEST_F(TextFileTest, AWriteOpenThatWaitsTooLongForTheLockLeavesNothingBehind) {
  const std::string otherRuns = "the other run's line\r\n\x1a";
  WriteHostFile("SHARED.TXT", otherRuns);
  const int holder = open("SHARED.TXT", O_RDWR);
  ASSERT_EQ(0, flock(holder, LOCK_EX));
  SetLockPatience(100);
  for (const FileMode mode : {FileMode::Write, FileMode::Append}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(70, FaultNumberOf([mode] { OpenFile(2, "shared.txt", mode); }));
    EXPECT_EQ(52, FaultNumberOf([] { CloseFile(2); }));
    EXPECT_EQ(1, DescriptorsOn("SHARED.TXT"));  // the holder's
    EXPECT_EQ(otherRuns, ReadHostFile("SHARED.TXT"));
  }
  SetLockPatience(kLockPatienceMilliseconds);
  close(holder);
}

}  // namespace wendrop::platform
