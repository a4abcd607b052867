// Linux has no drive letters: each one a setup file names is a host directory, and the host
// tree's lower-case names answer to the upper-cased DOS names.

#include "platform/text_file.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fault.h"
#include "host/files.h"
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

// The fault number `action` raises in a child process that runs as the board's account, which
// owns a board's tree and may make links in it but not in root's directories, when the test
// runs as root, so that the host's permissions and the walk of a plain user hold.
int FaultNumberAsBoardAccount(const std::function<void()>& action) {
  const ProgramRun run =
      RunInChild([&action] { return FaultNumberOf(action); }, {.asBoardAccount = true});
  return run.endingSignal == 0 ? run.exitStatus : -1;
}

// Gives the board's account the tree under `path`, links too, when the test runs as root.
void GiveToBoardAccount(const std::string& path) {
  if (RunsAsAdministrator()) {
    GiveToAccount(path, kBoardAccount);
  }
}

void MakeLink(const std::string& target, const std::string& link) {
  std::filesystem::create_directories(std::filesystem::path(link).parent_path());
  std::filesystem::create_symlink(target, link);
}

// Writes `text` as the whole of the file a DOS name reaches.
void WriteThrough(const std::string& dosName, const std::string& text) {
  OpenFileUnder(3, dosName, FileMode::Write);
  WriteText(TextFile{3}, text);
  CloseFile(TextFile{3});
}

}  // namespace

TEST_F(TextFileTest, MappedDriveAndLowerCaseTree) {
  WriteHostFile("host/bbs/mwork/callers.log", "line\r\n");
  SetVariable("WENDROP_DRIVE_D", Root() + "/host");
  OpenFileUnder(1, "d:\\bbs\\mwork\\callers.log", FileMode::Read);
  EXPECT_EQ("line", ReadLine(TextFile{1}));
  CloseFile(TextFile{1});
  EXPECT_EQ(68, FaultNumberOf([] { OpenFileUnder(1, "E:\\BBS", FileMode::Read); }));
}

// The read-only attribute is a file without any write bit: a write bit for the group or for
// others alone leaves the file writable, for the program's own rules at least. Deleting needs
// only the directory's permission, so it shows the rule whoever runs the test.
TEST_F(TextFileTest, OnlyAFileWithoutAnyWriteBitIsReadOnly) {
  const struct {
    unsigned mode;
    int faultNumber;
  } cases[] = {{0644, 0}, {0464, 0}, {0446, 0}, {0444, 75}, {0555, 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteHostFile("f.txt", "x");
    const FileIdentity measured = IdentityOfHostFile("f.txt");
    SetPermissions("f.txt", c.mode);
    EXPECT_EQ(c.faultNumber, FaultNumberOf([&measured] { DeleteFile("f.txt", measured); }));
    EXPECT_EQ(c.faultNumber != 0, HostFileExists("f.txt"));
    if (HostFileExists("f.txt")) {
      SetPermissions("f.txt", 0644);
      std::remove("f.txt");
    }
  }
}

// Output is gathered, so a full disk may first show when the file is closed: the close must
// report it. A file-size limit stands in for the full disk, in a child process of its own.
TEST_F(TextFileTest, ClosingReportsAHandOverTheDiskRefused) {
  const auto closeFaults = [] {
    const int closeFault = FaultNumberOf([] {
      OpenFileUnder(2, "full.txt", FileMode::Write);
      WriteText(TextFile{2}, std::string(100, 'x'));
      CloseFile(TextFile{2});
    });
    const int closeAllFault = FaultNumberOf([] {
      OpenFileUnder(2, "full2.txt", FileMode::Write);
      WriteText(TextFile{2}, std::string(100, 'y'));
      CloseAllFiles();
    });
    return closeFault == 61 && closeAllFault == 61 ? 0 : 1;
  };
  EXPECT_EQ(0, RunInChild(closeFaults, {.fileSizeLimit = 10}).exitStatus);
  EXPECT_EQ(std::string(10, 'x'), ReadHostFile("FULL.TXT"));  // what fitted stays
  EXPECT_EQ(std::string(10, 'y'), ReadHostFile("FULL2.TXT"));
}

// Nothing that is not a regular file is opened, and nothing waits for one: a pipe with no
// writer would hold a scheduled run up for ever.
TEST_F(TextFileTest, PipesSocketsAndDevicesAreFault75AtOnce) {
  MakeFifo("fifo");
  MakeSocket("socket");
  for (const char* name : {"fifo", "socket", "/dev/null"}) {
    for (const FileMode mode :
         {FileMode::Read, FileMode::Write, FileMode::Append, FileMode::Probe}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(static_cast<int>(mode)));
      EXPECT_EQ(75, FaultNumberOf([name, mode] { OpenFileUnder(1, name, mode); }));
    }
  }
}

// A log the host is still writing: its last line's CR came first, its LF with the next line.
// A LF that came last is a whole line end: a LF arriving after it ends an empty line.
TEST_F(TextFileTest, LineFeedArrivingAfterItsCarriageReturnIsDropped) {
  WriteHostFile("log.txt", "first\r");
  OpenFileUnder(1, "log.txt", FileMode::Read);
  EXPECT_EQ("first", ReadLineView(TextFile{1}));
  EXPECT_TRUE(AtEndOfFile(TextFile{1}));
  std::ofstream("log.txt", std::ios::binary | std::ios::app) << "\nsecond\r\n\nthird\n";
  EXPECT_FALSE(AtEndOfFile(TextFile{1}));
  EXPECT_EQ("second", ReadLineView(TextFile{1}));
  EXPECT_EQ("", ReadLine(TextFile{1}));  // a LF after a CR LF ends a line of its own
  EXPECT_EQ("third", ReadLine(TextFile{1}));
  EXPECT_TRUE(AtEndOfFile(TextFile{1}));
  std::ofstream("log.txt", std::ios::binary | std::ios::app) << "\nfourth";
  EXPECT_EQ("", ReadLineView(TextFile{1}));
  EXPECT_EQ("fourth", ReadLineView(TextFile{1}));
  CloseFile(TextFile{1});
}

// Under the administrator, a file that is a symbolic link is followed only when the
// administrator owns the link; anyone else's is refused and neither it nor its target changes.
// Any other user follows every link. Deleting never goes through a link: it is not the file a
// run measured, so neither it nor its target goes.
TEST_F(TextFileTest, LinksAreFollowedUnderTheAdministratorOnlyWhenTheirsToo) {
  const bool administrator = RunsAsAdministrator();
  WriteHostFile("target.txt", "keep");
  const FileIdentity target = IdentityOfHostFile("target.txt");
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
    std::filesystem::create_symlink(l.target, l.link);
    if (l.ownedBySomebodyElse && administrator) {
      GiveToAccount(l.link, kBoardAccount);
    }
  }
  for (const auto& l : links) {
    SCOPED_TRACE(l.link);
    const bool refused = administrator && l.ownedBySomebodyElse;
    for (const FileMode mode : {FileMode::Write, FileMode::Append, FileMode::Probe}) {
      ForgetFilesKeptFromCutting();  // each open a run of its own
      EXPECT_EQ(refused ? 75 : 0, FaultNumberOf([&l, mode] {
                  OpenFileUnder(2, l.link, mode);
                  CloseFile(TextFile{2});
                }));
    }
    EXPECT_EQ(0, FaultNumberOf([&l, &target] { DeleteFile(l.link, target); }));
    EXPECT_TRUE(HostFileExists(l.link));
  }
  if (administrator) {
    EXPECT_FALSE(HostFileExists("created.txt"));
    EXPECT_EQ("", ReadHostFile("target.txt"));  // written through root's own link
  }
}

// Root runs must not let the board's account, which can make links in its own tree, point them
// into root's directories: a link on the way that root does not own is fault 75, whatever the
// file is opened for, and nothing behind it is read, changed or created.
TEST_F(TextFileTest, UnderRootAnotherAccountsLinkOnTheWayIsFault75) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  WriteHostFile("vault/victim", "root's own");
  SetPermissions("vault", 0700);
  const std::string vault = TreeListing("vault");
  MakeHostDirectory("board/display");
  MakeLink(Root() + "/vault", "board/linked");
  MakeLink("../vault", "board/relative");
  MakeLink("linked", "board/roots");  // root's own link, to the other account's
  MakeLink("../vault", "board/drive");
  GiveToBoardAccount("board");
  GiveToAccount("board/roots", 0);
  SetVariable("WENDROP_DRIVE_D", Root() + "/board/drive");
  for (const char* name :
       {"BOARD\\LINKED\\VICTIM", "BOARD\\LINKED\\NEW.BBS", "BOARD\\RELATIVE\\VICTIM",
        "BOARD\\ROOTS\\VICTIM", "D:\\VICTIM", "D:NEW.BBS"}) {
    SCOPED_TRACE(name);
    for (const FileMode mode :
         {FileMode::Read, FileMode::Write, FileMode::Append, FileMode::Probe}) {
      EXPECT_EQ(75, FaultNumberOf([name, mode] { OpenFileUnder(1, name, mode); }));
    }
    EXPECT_EQ(75, FaultNumberOf([name] { DeleteFile(name, IdentityOfHostFile("vault/victim")); }));
    // Not even a spelling is learnt through the link.
    EXPECT_EQ(std::string::npos, host::PathOf(name).find("victim"));
  }
  EXPECT_EQ(vault, TreeListing("vault"));
}

// Root's own links are followed, each from the directory it is in, the last part's too, and the
// parts after one are spelt as found in the directory it led to.
TEST_F(TextFileTest, UnderRootRootsOwnLinksAreFollowedFromTheirOwnDirectory) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  WriteHostFile("board/shown/known.bbs", "old");
  WriteHostFile("shown/known.bbs", "decoy");  // where a target taken from here would lead
  MakeLink(Root() + "/board/shown", "board/absolute");
  MakeLink("shown", "board/relative");
  MakeLink("../shown", "board/sub/up");
  MakeLink("relative", "board/chain");
  MakeLink("known.bbs", "board/shown/today.bbs");
  const struct {
    const char* dosName;
    const char* written;
  } cases[] = {
      {"BOARD\\ABSOLUTE\\KNOWN.BBS", "board/shown/known.bbs"},
      {"BOARD\\RELATIVE\\KNOWN.BBS", "board/shown/known.bbs"},
      {"BOARD\\SUB\\UP\\KNOWN.BBS", "board/shown/known.bbs"},
      {"BOARD\\CHAIN\\KNOWN.BBS", "board/shown/known.bbs"},
      {"BOARD\\CHAIN\\TODAY.BBS", "board/shown/known.bbs"},
      {"BOARD\\RELATIVE\\NEW.BBS", "board/shown/NEW.BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosName);
    EXPECT_EQ(0, FaultNumberOf([&c] { WriteThrough(c.dosName, c.dosName); }));
    EXPECT_EQ(c.dosName, ReadHostFile(c.written));
  }
  EXPECT_EQ("decoy", ReadHostFile("shown/known.bbs"));
  EXPECT_FALSE(HostFileExists("shown/NEW.BBS"));
  EXPECT_EQ("board/relative/known.bbs", host::PathOf("BOARD\\RELATIVE\\KNOWN.BBS"));
}

// Links that lead round in a circle end the walk after 40, as the host's own limit does.
TEST_F(TextFileTest, UnderRootALoopOfRootsLinksIsFault75) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  MakeLink("b", "board/a");
  MakeLink("a", "board/b");
  MakeLink("self.bbs", "board/self.bbs");
  for (const char* name : {"BOARD\\A\\X.BBS", "BOARD\\B", "BOARD\\SELF.BBS"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(75, FaultNumberOf([name] { OpenFileUnder(1, name, FileMode::Probe); }));
  }
}

// Any other user follows links on the way as the host does, the board account's own included.
TEST_F(TextFileTest, AnotherUserFollowsEveryLinkOnTheWay) {
  SetPermissions(Root(), 0755);
  WriteHostFile("board/shown/known.bbs", "old");
  MakeLink("shown", "board/display");
  MakeLink(Root() + "/board/shown", "board/absolute");
  GiveToBoardAccount("board");
  for (const char* name : {"BOARD\\DISPLAY\\KNOWN.BBS", "BOARD\\ABSOLUTE\\NEW.BBS"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, FaultNumberAsBoardAccount([name] { WriteThrough(name, name); }));
  }
  EXPECT_EQ("BOARD\\DISPLAY\\KNOWN.BBS", ReadHostFile("board/shown/known.bbs"));
  EXPECT_EQ("BOARD\\ABSOLUTE\\NEW.BBS", ReadHostFile("board/shown/NEW.BBS"));
}

// A name spelt otherwise than on the host is looked up in its directory. When that directory
// cannot be listed, the lookup is a fault with the host's reason, never a file taken as absent
// and created beside the one that is there. Root may list any directory, so the board's account
// tries it.
TEST_F(TextFileTest, ADirectoryThatCannotBeListedIsAFault) {
  SetPermissions(Root(), 0755);
  WriteHostFile("locked/setup.cfg", "OSTREL=C:\\\r\n");
  GiveToBoardAccount("locked");
  const auto probe = [] {
    OpenFileUnder(1, "LOCKED\\SETUP.CFG", FileMode::Probe);
    RequireRange(FileLength(TextFile{1}) > 0, 1);
  };
  SetPermissions("locked", 0333);  // may be searched and written, not listed
  EXPECT_EQ(75, FaultNumberAsBoardAccount(probe));
  EXPECT_FALSE(HostFileExists("locked/SETUP.CFG"));
  SetPermissions("locked", 0755);
  EXPECT_EQ(0, FaultNumberAsBoardAccount(probe));
  EXPECT_EQ("OSTREL=C:\\\r\n", ReadHostFile("locked/setup.cfg"));
}

// A file is told from another by its device and its number there together: a file on another
// file system that happens to have the number of a file the run reads is another file, which
// may be cut and appended to. Two fresh file systems number their files alike.
TEST_F(TextFileTest, FilesOnTwoFileSystemsWithOneNumberAreTwoFiles) {
  MakeHostDirectory("one");
  MakeHostDirectory("two");
  const auto writeTheNamesake = [] {
    WriteHostFile("one/callers.log", "log\r\n");
    OpenFileUnder(1, "ONE\\CALLERS.LOG", FileMode::Read);
    const FileIdentity read = IdentityOfFile(TextFile{1});
    for (int i = 0; i < 100; ++i) {
      const std::string name = "TWO\\" + std::to_string(i) + ".BBS";
      WriteHostFile("two/" + std::to_string(i) + ".BBS", "");
      const FileIdentity other = IdentityOfHostFile(name);
      if (other.file != read.file) {
        continue;
      }
      if (other.volume == read.volume) {
        return 98;  // one file system after all
      }
      return FaultNumberOf([&name] {
        OpenFileUnder(3, name, FileMode::Append);
        CloseFile(TextFile{3});
        OpenFileUnder(2, name, FileMode::Write);
        WriteText(TextFile{2}, "bulletin");
        CloseFile(TextFile{2});
      });
    }
    return 99;  // no file of the same number
  };
  const ProgramRun run = RunInChild(writeTheNamesake, {.freshFileSystems = {"one", "two"}});
  if (!run.notArranged.empty()) {
    GTEST_SKIP() << "no file system of its own can be mounted here: " << run.notArranged;
  }
  EXPECT_EQ(0, run.exitStatus) << run.error;
}

// Runs that write one file take turns: the second waits for the first to close it, and gives
// up with fault 70 when it waits too long.
TEST_F(TextFileTest, AWriterWaitsForAnotherToCloseTheFile) {
  OpenFileUnder(2, "shared.txt", FileMode::Write);
  WriteText(TextFile{2}, "first");
  host::Handle other = -1;
  std::string hostPath;
  ASSERT_EQ(0,
            host::Open("SHARED.TXT", host::Access::WriteOnly, host::Create::No, other, hostPath));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(70, host::LockForWriting(other, 200));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  CloseFile(TextFile{2});
  EXPECT_EQ(0, host::LockForWriting(other, 200));
  host::Close(other);
  EXPECT_EQ("first", ReadHostFile("SHARED.TXT"));
}

// An open for writing that waits too long for another run's lock is fault 70, and leaves the
// file as the other run has it and nothing open: no descriptor, no file under its number.
TEST_F(TextFileTest, AWriteOpenThatWaitsTooLongForTheLockLeavesNothingBehind) {
  const std::string otherRuns = "the other run's line\r\n\x1a";
  WriteHostFile("SHARED.TXT", otherRuns);
  const HeldLock holder("SHARED.TXT");
  SetLockPatience(100);
  for (const FileMode mode : {FileMode::Write, FileMode::Append}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(70, FaultNumberOf([mode] { OpenFileUnder(2, "shared.txt", mode); }));
    EXPECT_EQ(52, FaultNumberOf([] { CloseFile(TextFile{2}); }));
    EXPECT_EQ(1, DescriptorsOn("SHARED.TXT"));  // the holder's
    EXPECT_EQ(otherRuns, ReadHostFile("SHARED.TXT"));
  }
  SetLockPatience(kLockPatienceMilliseconds);
}

}  // namespace wendrop::platform
