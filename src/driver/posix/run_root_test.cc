// End-to-end: a run as root on a board another account owns, which must neither follow that
// account's links nor write a file it could have linked to one of root's, nor take its settings
// from a file anyone else may write. Each test is skipped when the suite does not run as root.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/posix/run_test_support.h"
#include "driver/run.h"

namespace wendrop::driver {

// Run by root on a tree the board's account owns, the program must not follow that account's
// links into root's directories: a directory on the way replaced by such a link is fault 75 at
// the first file opened through it, and the root-only file behind it, found case-blind from
// TEXT=VICTIM, is neither read, cut nor joined by a new one.
TEST_F(ProgramTest, UnderRootAnotherAccountsLinkOnTheWayIsFault75) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  const struct {
    const char* replaced;  // the directory that becomes a link
    const char* victim;    // where it leads to root's file
  } cases[] = {
      {"c/ostrel/display", "vault/moved/victim"},
      {"c/ostrel", "vault/moved/display/victim"},
      {"c", "vault/moved/ostrel/display/victim"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replaced);
    FreshBoard();
    std::string setup = ReadHostFile("wendrop.cfg");
    setup.replace(setup.find("Callers.bbs"), 11, "VICTIM");
    WriteHostFile("wendrop.cfg", setup);
    GiveToBoardAccount("c");
    MakeHostDirectory("vault");
    SetPermissions("vault", 0700);
    std::filesystem::rename(c.replaced, "vault/moved");
    WriteHostFile(c.victim, "root's own\r\n");
    std::filesystem::create_symlink(Root() + "/vault/moved", c.replaced);
    GiveToBoardAccount(c.replaced);
    const std::string vault = TreeListing("vault");
    const ProgramRun run = Run();
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    ExpectFaultEntry(75);
    EXPECT_EQ(vault, TreeListing("vault"));
  }
}

// The board's account usually owns the setup file, and TEXT may climb out of the board's tree:
// a run as root takes its settings only from a file of root's that nobody else may write.
// Anything else is fault 75 before any other file is touched: an empty one is not deleted, and
// the root-owned file that TEXT names outside the tree keeps its bytes. Root's own is read as
// ever, and so is one the probe has just made, whatever the umask: it is still "Please set up".
// Any other account's run takes its own setup file, which it may share with its group.
TEST_F(ProgramTest, UnderRootOnlyRootsOwnSetupFileIsRead) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  const std::string cures =
      ", and a run as root takes its settings only from a file that root owns and nobody else "
      "may write (fault 75); make it root's and not writable by group or others, or run wendrop "
      "as the board's account\n";
  const struct {
    const char* name;
    bool empty;
    int owner;
    unsigned mode;
    const char* why;
  } cases[] = {
      {"the board's account's", false, kBoardAccount, 0644, "owned by nobody (uid 65534)"},
      {"an account the host has no name for", false, 4242, 0600, "owned by uid 4242"},
      {"root's, group-writable", false, 0, 0664, "writable by group or others (mode 0664)"},
      {"root's, writable by others", false, 0, 0646, "writable by group or others (mode 0646)"},
      {"the board's account's, empty", true, kBoardAccount, 0644, "owned by nobody (uid 65534)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    std::string setup = ReadHostFile("wendrop.cfg");
    setup.replace(setup.find("Callers.bbs"), 11, "..\\..\\..\\vic");
    WriteHostFile("wendrop.cfg", c.empty ? "" : setup);
    WriteHostFile("vic", "root's own\r\n");
    GiveToBoardAccount("c");
    GiveToAccount("wendrop.cfg", c.owner);
    SetPermissions("wendrop.cfg", c.mode);
    const std::string tree = TreeListing(".");
    const ProgramRun run = Run();
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    EXPECT_EQ(std::string("wendrop: setup file wendrop.cfg: ") + c.why + cures, run.error);
    const std::string entry = kHeading + kEntryStart + "Error 75 at address 693 \r\n";
    EXPECT_EQ(entry, ReadStamped("WENDROP.ERR", entry));
    std::filesystem::remove("WENDROP.ERR");
    EXPECT_EQ(tree, TreeListing("."));
  }

  FreshBoard();  // the example's setup file root's own
  const std::vector<std::string> environment = {"WENDROP_DRIVE_C=" + Root() + "/c"};
  const auto runUnderNoUmask = [&environment](const char* setupFile) {
    return RunInChild(
        [setupFile] {
          const char* const arguments[] = {"wendrop", setupFile};
          host::SetCommandLine(2, arguments);
          return RunWendrop();
        },
        {.environment = environment, .creationMask = 0});
  };
  SetPermissions("wendrop.cfg", 0644);
  ProgramRun run = runUnderNoUmask("wendrop.cfg");
  EXPECT_EQ(0, run.exitStatus) << run.error;
  EXPECT_EQ(ExampleBulletin(), WithExampleStamps(ReadHostFile(kBulletin), ExampleBulletin(), run));

  run = runUnderNoUmask("absent.cfg");
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ(BannerRows() + "      Please set up the program!ing Caller Log:\n", run.output);
  EXPECT_EQ(
      "wendrop: setup file absent.cfg is missing or empty; write one with OSTREL= and "
      "TEXT= lines (see wendrop(1))\n",
      run.error);
  EXPECT_FALSE(HostFileExists("ABSENT.CFG"));
  EXPECT_FALSE(HostFileExists("absent.cfg"));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));

  SetPermissions(Root(), 0755);
  GiveToBoardAccount("c");
  GiveToBoardAccount("wendrop.cfg");
  SetPermissions("wendrop.cfg", 0664);
  std::filesystem::remove(kBulletin);
  run = Run("wendrop.cfg", {.asBoardAccount = true});
  EXPECT_EQ(0, run.exitStatus) << run.error;
  EXPECT_EQ(ExampleBulletin(), ReadStamped(kBulletin, ExampleBulletin()));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

// Under root, a file with a second name is never written: the board's account could have
// linked one of root's files into the board's tree. The bulletin's open and the error log's are
// fault 75, and the file keeps its bytes under both names.
TEST_F(ProgramTest, UnderRootAFileWithASecondNameIsNeverWritten) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  const std::string linked =
      "a file with more than one name (a hard link), which a run as root never writes (fault 75)";
  const struct {
    const char* name;
    const char* secondName;
    std::function<void()> prepare;
    std::string line;
    std::string screen;
  } cases[] = {
      {"the bulletin", "c/ostrel/display/VIC.BBS",
       [] {
         std::string setup = ReadHostFile("wendrop.cfg");
         WriteHostFile("wendrop.cfg", setup.replace(setup.find("Callers.bbs"), 11, "VIC.BBS"));
       },
       "wendrop: bulletin {root}/c/ostrel/display/VIC.BBS: " + linked + "\n", FaultScreen("")},
      {"the error log", "WENDROP.ERR", [] { std::filesystem::remove(kCallersLog); },
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: No such file or directory (fault "
       "53); the error log WENDROP.ERR got no entry: " +
           linked + "\n",
       FaultScreen("") + "Error 75 at pgm-ctr: 694\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    c.prepare();
    WriteHostFile("vault/victim", "root's own\r\n\x1a");
    SetPermissions("vault", 0700);
    GiveToBoardAccount("c");
    std::filesystem::create_hard_link("vault/victim", c.secondName);
    const ProgramRun run = Run();
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(c.screen, run.output);
    EXPECT_EQ(AtRoot(c.line), run.error);
    EXPECT_EQ("root's own\r\n\x1a", ReadHostFile("vault/victim"));
    EXPECT_EQ("root's own\r\n\x1a", ReadHostFile(c.secondName));
    if (c.secondName != std::string("WENDROP.ERR")) {
      const std::string log = kHeading + kEntryStart + "Error 75 at address 694 \r\n";
      EXPECT_EQ(log, ReadStamped("WENDROP.ERR", log));
    }
  }
}

// Under root, a link the walk does not follow is named, with whose it is and the cure; so is
// the link that goes past the most a name may hold.
TEST_F(ProgramTest, UnderRootALinkNotFollowedIsNamedWithItsOwner) {
  if (!RunsAsAdministrator()) {
    GTEST_SKIP() << "concerns runs as root";
  }
  const std::string notFollowed =
      ", which a run as root does not follow (fault 75); run as the board's account\n";
  const struct {
    const char* name;
    const char* setupFile;
    std::string line;
    std::function<void()> prepare;
  } cases[] = {
      {"the board's account's link on the way", "wendrop.cfg",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: {root}/c/ostrel/display is a "
       "symbolic link owned by nobody" +
           notFollowed,
       [] {
         std::filesystem::rename("c/ostrel/display", "elsewhere");
         std::filesystem::create_directory_symlink("../../elsewhere", "c/ostrel/display");
         GiveToBoardAccount("c/ostrel/display");
       }},
      {"a setup file that is a link of an account without a name", "link.cfg",
       "wendrop: setup file link.cfg: link.cfg is a symbolic link owned by uid 4242" + notFollowed,
       [] {
         std::filesystem::create_symlink("wendrop.cfg", "link.cfg");
         GiveToAccount("link.cfg", 4242);
       }},
      {"root's own links, one more than a name may hold", "l1",
       "wendrop: setup file l1: more than 40 symbolic links on the way, the 41st at l41 (fault "
       "75)\n",
       [] {
         for (int link = 1; link <= 41; ++link) {
           std::filesystem::create_symlink(
               link == 41 ? "wendrop.cfg" : "l" + std::to_string(link + 1),
               "l" + std::to_string(link));
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    c.prepare();
    const ProgramRun run = Run(c.setupFile);
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    ExpectFaultEntry(75);
    EXPECT_EQ(AtRoot(c.line), run.error);
  }
}

}  // namespace wendrop::driver
