#include "host/posix/names.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/files.h"
#include "test_support.h"

namespace wendrop::host {

using HostNamesTest = TempDirTest;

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
    EXPECT_EQ(c.hostPath, ResolvePath(c.dosName));
  }
}

TEST_F(HostNamesTest, ExactMatchWinsThenTheFirstInByteOrder) {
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
  EXPECT_EQ(Root() + "/srv/bbs", ResolvePath("d:bbs"));
  EXPECT_EQ(Root() + "/srv", ResolvePath("D:"));
  EXPECT_EQ("/", ResolvePath("\\"));
  EXPECT_EQ("/tmp", ResolvePath("\\tmp"));
}

TEST_F(HostNamesTest, DriveWithoutMappingIsFault68) {
  EXPECT_EQ(68, FaultNumberOf([] { ResolvePath("Q:\\BBS"); }));
  setenv("WENDROP_DRIVE_Q", "", 1);
  EXPECT_EQ(68, FaultNumberOf([] { ResolvePath("Q:"); }));
}

// A name leads through at most 40 symbolic links, the host's own limit: a chain of 40 is followed
// to its file, one of 41 is refused, by root's own walk (75) as by the host's (76).
TEST_F(HostNamesTest, FortyLinksAreFollowedAndTheFortyFirstIsNot) {
  WriteHostFile("chain/file", "");
  std::filesystem::create_symlink("file", "chain/0");
  for (int link = 1; link <= 40; ++link) {
    std::filesystem::create_symlink(std::to_string(link - 1), "chain/" + std::to_string(link));
  }
  const int refused = RunsAsAdministrator() ? 75 : 76;
  const struct {
    const char* name;
    int fault;
  } cases[] = {{"chain/39", 0}, {"chain/40", refused}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Handle handle = -1;
    std::string hostPath;
    EXPECT_EQ(c.fault, Open(c.name, Access::ReadOnly, Create::No, handle, hostPath));
    if (c.fault == 0) {
      Close(handle);
    }
  }
}

// A part spelt otherwise than on the host is looked up in the directory the walk has reached.
// When that directory, on the way, cannot be listed, the walk stops with the host's fault, not
// a directory taken as missing, and the path shown keeps the rest of the name as given. Root
// may list any directory, so the board's account walks.
TEST_F(HostNamesTest, ADirectoryOnTheWayThatCannotBeListedStopsTheWalk) {
  SetPermissions(Root(), 0755);
  WriteHostFile("locked/sub/file.txt", "");
  if (RunsAsAdministrator()) {
    GiveToAccount("locked", kBoardAccount);
  }
  SetPermissions("locked", 0311);  // may be searched, not listed
  const auto walk = [] {
    Place place;
    const std::int16_t fault = WalkToPlace("LOCKED\\SUB\\FILE.TXT", LastLink::Followed, place);
    const std::string shown = std::to_string(fault) + " " + ResolvePath("LOCKED\\SUB\\FILE.TXT");
    return write(STDOUT_FILENO, shown.data(), shown.size()) < 0 ? 1 : 0;
  };
  const ProgramRun run = RunInChild(walk, {.asBoardAccount = true});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ("75 locked/SUB/FILE.TXT", run.output);
}

// Root's walk reads each link's target from the link itself. A link that cannot be read, such as
// the working directory of a process that has ended, is refused like a link root does not own.
TEST_F(HostNamesTest, UnderRootALinkThatCannotBeReadIsFault75) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  const pid_t ended = fork();
  if (ended == 0) {
    _exit(0);
  }
  siginfo_t info{};
  ASSERT_EQ(0, waitid(P_PID, ended, &info, WEXITED | WNOWAIT));  // ended, not yet reaped
  const std::string link = "/proc/" + std::to_string(ended) + "/cwd";
  char target[16];
  EXPECT_EQ(-1, readlink(link.c_str(), target, sizeof target));
  Place place;
  EXPECT_EQ(75, WalkToPlace(link + "/file", LastLink::Followed, place));
  waitpid(ended, nullptr, 0);
}

}  // namespace wendrop::host
