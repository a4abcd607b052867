#include "host/posix/names.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/errors.h"
#include "host/files.h"
#include "test_support.h"

namespace wendrop::host {

using HostNamesTest = TempDirTest;

namespace {

// The bytes of the file a name opens for reading, or "fault N".
std::string ReadThrough(std::string_view name) {
  Handle handle = -1;
  std::string hostPath;
  if (const auto fault = Open(name, Access::ReadOnly, Create::No, handle, hostPath); fault != 0) {
    return "fault " + std::to_string(fault);
  }
  char bytes[64];
  std::size_t got = 0;
  Read(handle, bytes, sizeof bytes, got);
  Close(handle);
  return std::string(bytes, got);
}

}  // namespace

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
// a directory taken as missing, and the path shown keeps the rest of the name as given; a part
// there as it stands is still found. Root may list any directory, so the board's account walks.
TEST_F(HostNamesTest, ADirectoryOnTheWayThatCannotBeListedStopsTheWalk) {
  SetPermissions(Root(), 0755);
  const struct {
    const char* file;
    const char* shown;
  } cases[] = {
      {"locked/sub/file.txt", "75 locked/SUB/FILE.TXT"},
      {"locked/SUB/file.txt", "0 locked/SUB/file.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EmptyTempDirectory();
    SetPermissions(Root(), 0755);
    WriteHostFile(c.file, "");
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
    EXPECT_EQ(c.shown, run.output);
  }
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

// A walk takes up from a directory an earlier one reached only while that directory is what
// the name still starts from: a drive mapped elsewhere, another current directory, or a new one
// made where the old one was, is walked afresh.
TEST_F(HostNamesTest, AChangedDriveOrCurrentDirectoryIsWalkedAfresh) {
  WriteHostFile("one/bbs/file.txt", "one");
  WriteHostFile("two/BBS/file.txt", "two");
  SetVariable("WENDROP_DRIVE_D", Root() + "/one");
  EXPECT_EQ("one", ReadThrough("D:\\BBS\\FILE.TXT"));
  SetVariable("WENDROP_DRIVE_D", Root() + "/two");
  EXPECT_EQ("two", ReadThrough("D:\\BBS\\FILE.TXT"));

  std::filesystem::current_path("one");
  EXPECT_EQ("one", ReadThrough("BBS\\FILE.TXT"));
  std::filesystem::current_path("../two");
  EXPECT_EQ("two", ReadThrough("BBS\\FILE.TXT"));
  std::filesystem::current_path(Root());
  std::filesystem::remove_all("two");
  WriteHostFile("two/bbs/file.txt", "three");
  std::filesystem::current_path("two");
  EXPECT_EQ("three", ReadThrough("BBS\\FILE.TXT"));
  std::filesystem::current_path(Root());
}

// Under root, a walk that takes up from a directory an earlier walk reached keeps root's rules:
// a link past it that another account owns is refused, the links followed on the way to it
// count towards the 40, and a walk that gives up root takes nothing root reached.
TEST_F(HostNamesTest, UnderRootAWalkFromAReachedDirectoryKeepsRootsRules) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  SetPermissions(Root(), 0755);
  WriteHostFile("board/sub/file.txt", "board");
  WriteHostFile("victim/file.txt", "victim");
  EXPECT_EQ("board", ReadThrough("BOARD\\SUB\\FILE.TXT"));
  std::filesystem::create_symlink("../victim", "board/link");
  GiveToAccount("board/link", kBoardAccount);
  EXPECT_EQ("fault 75", ReadThrough("BOARD\\LINK\\FILE.TXT"));

  // 39 links to reach real/, then 2 more past it: 41.
  WriteHostFile("real/file.txt", "real");
  std::filesystem::create_symlink("file.txt", "real/a");
  std::filesystem::create_symlink("a", "real/b");
  std::filesystem::create_symlink("../real", "board/chain0");
  for (int link = 1; link <= 38; ++link) {
    std::filesystem::create_symlink("chain" + std::to_string(link - 1),
                                    "board/chain" + std::to_string(link));
  }
  EXPECT_EQ("real", ReadThrough("BOARD\\CHAIN38\\FILE.TXT"));
  EXPECT_EQ("fault 75", ReadThrough("BOARD\\CHAIN38\\B"));

  SetPermissions("board", 0700);  // root's alone to search
  const ProgramRun run =
      RunInChild([] { return ReadThrough("BOARD\\SUB\\FILE.TXT") == "fault 75" ? 0 : 1; },
                 {.asBoardAccount = true});
  EXPECT_EQ(0, run.exitStatus) << run.error;
}

// The directories a walk keeps open are the walk's own to give back: when the host runs out of
// descriptors, the call is made again by the plain walk, and is refused only where and as the
// plain walk refuses it. A walk to a/b/c/d/file.txt needs two descriptors: where the process has
// two left, the walk, which would keep each directory on the way, still opens the file. A
// dangling link that a user's walk would write through, with no descriptor left, is refused as
// the plain walk's look at the name refuses it, not as a file that could not be created.
TEST_F(HostNamesTest, AWalkThatRunsOutOfDescriptorsIsRefusedAsThePlainWalk) {
  rlimit limit{};
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
  if (limit.rlim_cur < 256) {
    GTEST_SKIP() << "the walks keep no directory with fewer than 256 descriptors";
  }
  SetPermissions(Root(), 0755);
  WriteHostFile("a/b/c/d/file.txt", "found");
  std::filesystem::create_symlink("nowhere", "dangling");
  if (RunsAsAdministrator()) {
    GiveToAccount(".", kBoardAccount);
  }
  const struct {
    int left;
    const char* name;
    Create create;
    const char* outcome;
  } cases[] = {
      {2, "a/b/c/d/file.txt", Create::No, "found"},
      {1, "a/b/c/d/file.txt", Create::No, "fault 67"},
      {0, "dangling", Create::IfAbsent, "fault 67"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(" with ") + std::to_string(c.left) + " left");
    const ProgramRun run = RunInChild(
        [&c] {
          std::vector<int> taken;
          for (int taking = open("/dev/null", O_RDONLY); taking >= 0;
               taking = open("/dev/null", O_RDONLY)) {
            taken.push_back(taking);
          }
          for (int freed = 0; freed < c.left; ++freed) {
            close(taken.back());
            taken.pop_back();
          }
          Handle handle = -1;
          std::string hostPath;
          std::string outcome;
          if (const auto fault = Open(c.name, Access::ReadWrite, c.create, handle, hostPath);
              fault != 0) {
            outcome = "fault " + std::to_string(fault) + (TakeRefusal().absent ? " absent" : "");
          } else {
            char bytes[16];
            std::size_t got = 0;
            Read(handle, bytes, sizeof bytes, got);
            outcome.assign(bytes, got);
          }
          return write(STDOUT_FILENO, outcome.data(), outcome.size()) < 0 ? 1 : 0;
        },
        {.asBoardAccount = true});
    EXPECT_EQ(0, run.exitStatus) << run.error;
    EXPECT_EQ(c.outcome, run.output);
  }
}

}  // namespace wendrop::host
