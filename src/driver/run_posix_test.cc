// End-to-end: the built program on a scratch copy of the example board. The program reads the
// real clock; its date and time texts are checked against the clock's readings around the run.

#include "driver/run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/code_page.h"
#include "platform/command_line.h"
#include "platform/text_file_table.h"
#include "platform/wall_clock.h"
#include "test_support.h"

namespace wendrop::driver {

namespace {

const std::string kHeading =
    "Wendrop - The Ostrel Callers Log Bulletin v1.02\r\n" + std::string(79, '-') +
    "\r\nDate          Time      Error Description\r\n" + std::string(79, '-') + "\r\n";
const std::string kEntryStart = std::string(kExampleDate) + "  " + kExampleTime + "    ";
constexpr char kBulletin[] = "c/ostrel/display/CALLERS.BBS";
constexpr char kCallersLog[] = "c/ostrel/mwork/callers.log";

std::string Utf8(const std::string& cp437) {
  return platform::Cp437ToUtf8(cp437);
}

std::string BannerRows() {
  return Utf8("\xc9" + std::string(78, '\xcd') + "\xbb") + "\n" + Utf8("\xba") +
         std::string(12, ' ') + "Wendrop - The Ostrel Callers Log Bulletin - v1.02" +
         std::string(17, ' ') + Utf8("\xba") + "\n" +
         Utf8("\xc8" + std::string(78, '\xcd') + "\xbc") + "\n\n";
}

std::string FaultScreen(const std::string& countField) {
  return BannerRows() + std::string(25, ' ') + "Processing Caller Log:" + countField + "\n\n\n" +
         "Wendrop has exited with an error.\n" +
         "Please check your setup or contact the author for help.\n";
}

// The account that owns a board's tree when root runs the program on it.
constexpr uid_t kBoardAccount = 65534;

// Gives the board's account everything under `path`, links too.
void GiveToBoardAccount(const std::string& path) {
  ASSERT_EQ(0, lchown(path.c_str(), kBoardAccount, kBoardAccount)) << path;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    ASSERT_EQ(0, lchown(entry.path().c_str(), kBoardAccount, kBoardAccount)) << entry.path();
  }
}

// Every name under `path` with its bytes, to show that nothing there changed.
std::string TreeListing(const std::string& path) {
  std::string listing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    listing += entry.path().string() + "\n";
    if (entry.is_regular_file()) {
      listing += ReadHostFile(entry.path().string()) + "\n";
    }
  }
  return listing;
}

class ProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const std::filesystem::path examples = std::filesystem::path(WENDROP_SOURCE_DIR) / "examples";
    std::filesystem::copy(examples / "c", "c", std::filesystem::copy_options::recursive);
    std::filesystem::copy(examples / "wendrop.cfg", "wendrop.cfg");
  }

  ProgramRun Run(const std::string& setupFile = "wendrop.cfg", long fileSizeLimit = 0) {
    run_ = RunProgram(WENDROP_BINARY, {setupFile}, {"WENDROP_DRIVE_C=" + Root() + "/c"},
                      fileSizeLimit);
    return run_;
  }

  // The program's run in a child of the test binary, as Run does it but with the wait for
  // another run's lock cut to a moment: the program itself waits a minute, longer than a test
  // may take. A run that is stuck all the same ends on an alarm.
  ProgramRun RunWithShortLockWait() {
    run_ = ProgramRun{};
    int pipeEnds[2];
    EXPECT_EQ(0, pipe(pipeEnds));
    run_.clockBefore = platform::ReadWallClock();
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      dup2(pipeEnds[1], STDOUT_FILENO);
      dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
      setenv("WENDROP_DRIVE_C", (Root() + "/c").c_str(), 1);
      alarm(kProgramTimeLimitSeconds);
      const char* const arguments[] = {"wendrop", "wendrop.cfg"};
      platform::SetCommandLine(2, arguments);
      platform::SetLockPatience(200);
      _exit(RunWendrop());
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      run_.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    run_.clockAfter = platform::ReadWallClock();
    run_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run_;
  }

  // The same run as the board's own account when the test runs as root, so that the host's
  // permissions hold for it.
  ProgramRun RunAsBoardAccount(const std::string& setupFile) {
    if (geteuid() != 0) {
      return Run(setupFile);
    }
    const std::string account = std::to_string(kBoardAccount);
    run_ = RunProgram(
        "/usr/bin/setpriv",
        {"--reuid=" + account, "--regid=" + account, "--clear-groups", WENDROP_BINARY, setupFile},
        {"WENDROP_DRIVE_C=" + Root() + "/c"});
    return run_;
  }

  // A file the last run wrote, its date and time texts checked against the run's clock and
  // shown as the example stamps where `expected` has them.
  std::string ReadStamped(const std::string& path, std::string_view expected) {
    return WithExampleStamps(ReadHostFile(path), expected, run_);
  }

  // The one entry a fault leaves in a new error log.
  void ExpectFaultEntry(int faultNumber) {
    const std::string start =
        kHeading + kEntryStart + "Error " + std::to_string(faultNumber) + " at address ";
    const std::string log = ReadStamped("WENDROP.ERR", start);
    EXPECT_EQ(start, log.substr(0, start.size()));
    EXPECT_EQ(" \r\n", log.substr(log.size() - 3));
    EXPECT_EQ(log.size() - 2, log.find("\r\n", start.size()));  // one entry, one line
  }

  std::string ExampleBulletin() {
    return ReadHostFile(std::string(WENDROP_SOURCE_DIR) + "/src/driver/testdata/example.bbs");
  }

 private:
  ProgramRun run_;
};

}  // namespace

TEST_F(ProgramTest, ExampleBoardGivesItsBulletinAndScreen) {
  const ProgramRun run = Run();
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(ExampleBulletin(), ReadStamped(kBulletin, ExampleBulletin()));
  const std::string closingFrame =
      Utf8("\xc9" + std::string(78, '\xcd') + "\xbb") + "\n" + Utf8("\xba") + std::string(9, ' ') +
      "The list is rebuilt after every call - thanks for calling!" + std::string(11, ' ') +
      Utf8("\xba") + "\n" + Utf8("\xc8" + std::string(78, '\xcd') + "\xbc") + "\n";
  EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:  23\n" +
                std::string(24, ' ') + "Writing Output File CALLERS.BBS\n\n" + closingFrame,
            run.output);
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

// As an editor on Linux saves it.
TEST_F(ProgramTest, SetupFileWithLfLineEndsGivesTheExampleBulletin) {
  std::string setup = ReadHostFile("wendrop.cfg");
  std::erase(setup, '\r');
  WriteHostFile("wendrop.cfg", setup);
  const ProgramRun run = Run();
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(ExampleBulletin(), ReadStamped(kBulletin, ExampleBulletin()));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

TEST_F(ProgramTest, MissingSetupFileAsksToSetUpAndLeavesNoFile) {
  const ProgramRun run = Run("absent.cfg");
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ(BannerRows() + "      Please set up the program!ing Caller Log:\n", run.output);
  EXPECT_FALSE(HostFileExists("ABSENT.CFG"));
  EXPECT_FALSE(HostFileExists("absent.cfg"));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

// The presence test deletes the empty file it measured only while the name is that file: a name
// that is a link to an empty file leaves both.
TEST_F(ProgramTest, EmptySetupFileBehindALinkStaysAndSoDoesTheLink) {
  WriteHostFile("empty.cfg", "");
  ASSERT_EQ(0, symlink("empty.cfg", "link.cfg"));
  const ProgramRun run = Run("link.cfg");
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ(BannerRows() + "      Please set up the program!ing Caller Log:\n", run.output);
  EXPECT_TRUE(std::filesystem::is_symlink("link.cfg"));
  EXPECT_EQ("", ReadHostFile("empty.cfg"));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

// A setup file named otherwise than the host spells it is looked up in its directory; one that
// may be searched but not listed is a fault, and the setup file is neither taken as missing nor
// created beside the sysop's. Root lists any directory, so the board's account runs it then.
TEST_F(ProgramTest, SetupFileInADirectoryThatCannotBeListedIsAFault) {
  ASSERT_EQ(0, chmod(Root().c_str(), 0777));
  const std::string setup = ReadHostFile("wendrop.cfg");
  WriteHostFile("locked/wendrop.cfg", setup);
  ASSERT_EQ(0, chmod("locked", 0333));
  if (geteuid() == 0) {
    GiveToBoardAccount("locked");
  }
  const ProgramRun run = RunAsBoardAccount("LOCKED/WENDROP.CFG");
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(FaultScreen(""), run.output);
  ExpectFaultEntry(75);
  ASSERT_EQ(0, chmod("locked", 0755));
  EXPECT_FALSE(HostFileExists("locked/WENDROP.CFG"));
  EXPECT_EQ(setup, ReadHostFile("locked/wendrop.cfg"));
}

// Run by root on a tree the board's account owns, the program must not follow that account's
// links into root's directories: a directory on the way replaced by such a link is fault 75 at
// the first file opened through it, and the root-only file behind it, found case-blind from
// TEXT=VICTIM, is neither read, cut nor joined by a new one.
TEST_F(ProgramTest, UnderRootAnotherAccountsLinkOnTheWayIsFault75) {
  if (geteuid() != 0) {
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
    SetUp();
    std::string setup = ReadHostFile("wendrop.cfg");
    setup.replace(setup.find("Callers.bbs"), 11, "VICTIM");
    WriteHostFile("wendrop.cfg", setup);
    GiveToBoardAccount("c");
    MakeHostDirectory("vault");
    ASSERT_EQ(0, chmod("vault", 0700));
    std::filesystem::rename(c.replaced, "vault/moved");
    WriteHostFile(c.victim, "root's own\r\n");
    ASSERT_EQ(0, symlink((Root() + "/vault/moved").c_str(), c.replaced));
    ASSERT_EQ(0, lchown(c.replaced, kBoardAccount, kBoardAccount));
    const std::string vault = TreeListing("vault");
    const ProgramRun run = Run();
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    ExpectFaultEntry(75);
    EXPECT_EQ(vault, TreeListing("vault"));
    TearDown();
  }
}

// Names beyond ASCII, as Linux keeps them in UTF-8: found as they are, whatever upper-casing
// does to their bytes on the screen, and a file the run makes keeps them.
TEST_F(ProgramTest, NamesInUtf8AreFoundAndKeptAsGiven) {
  std::string setup = ReadHostFile("wendrop.cfg");
  setup.replace(setup.find("Callers.bbs"), 11, "B\xc3\xa4r.bbs");
  WriteHostFile("B\xc3\xa4r.cfg", setup);
  WriteHostFile("B\xc3\xa4r/s.cfg", setup);
  for (const char* setupFile : {"B\xc3\xa4r.cfg", "B\xc3\xa4r/s.cfg"}) {
    SCOPED_TRACE(setupFile);
    std::filesystem::remove("c/ostrel/display/B\xc3\xa4R.BBS");
    const ProgramRun run = Run(setupFile);
    EXPECT_EQ(0, run.exitStatus);
    // The screen shows code page 437: each byte upper-cased there and drawn as its glyph.
    EXPECT_NE(std::string::npos, run.output.find("Writing Output File " + Utf8("B\xc3\xa5R.BBS")));
    EXPECT_EQ(ExampleBulletin(), ReadStamped("c/ostrel/display/B\xc3\xa4R.BBS", ExampleBulletin()));
  }
}

// Behind a pipe nothing sounds, so the tone is heard only on a terminal.
TEST_F(ProgramTest, EveryFailureSoundsOneToneOnATerminal) {
  const struct {
    const char* name;
    const char* setupFile;
    int exitStatus;
    int tones;
  } cases[] = {
      {"a normal run", "wendrop.cfg", 0, 0},
      {"no setup file", "absent.cfg", 1, 1},
      {"a missing setting", "text-only.cfg", 1, 1},
      {"a fault", "no-log.cfg", 2, 1},
  };
  WriteHostFile("text-only.cfg", "TEXT=CALLERS.BBS\r\n");
  WriteHostFile("no-log.cfg", "OSTREL=C:\\NOWHERE\r\nTEXT=CALLERS.BBS\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run =
        RunProgramOnTerminal(WENDROP_BINARY, {c.setupFile}, {"WENDROP_DRIVE_C=" + Root() + "/c"});
    EXPECT_EQ(c.exitStatus, run.exitStatus);
    EXPECT_EQ(c.tones, std::count(run.output.begin(), run.output.end(), '\a'));
  }
}

TEST_F(ProgramTest, MissingSettingIsNamedOnScreenAndInTheLog) {
  WriteHostFile("setup.cfg", "TEXT=CALLERS.BBS\r\n");
  const ProgramRun run = Run("setup.cfg");
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:\n\n\n" +
                "OSTREL is not defined in SETUP.CFG\nPlease correct and try again!\n",
            run.output);
  const std::string log = kHeading + kEntryStart + "OSTREL is not defined in SETUP.CFG\r\n";
  EXPECT_EQ(log, ReadStamped("WENDROP.ERR", log));
}

TEST_F(ProgramTest, FaultsBeforeThePassLeaveThePreviousBulletin) {
  const struct {
    const char* name;
    std::function<void()> prepare;
    int faultNumber;
  } cases[] = {
      {"host directory missing",
       [] { WriteHostFile("wendrop.cfg", "OSTREL=C:\\GONE\r\nTEXT=CALLERS.BBS\r\n"); }, 76},
      {"mwork missing", [] { std::filesystem::remove_all("c/ostrel/mwork"); }, 76},
      {"callers log missing", [] { std::filesystem::remove(kCallersLog); }, 53},
      {"read-only bulletin", [] { MakeReadOnly(kBulletin); }, 75},
      {"setup line without =",
       [] {
         WriteHostFile("wendrop.cfg", "OSTREL=C:\\OSTREL\r\nbad line\r\nTEXT=CALLERS.BBS\r\n");
       },
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh copy of the board for each case
    WriteHostFile(kBulletin, "yesterday's bulletin");
    c.prepare();
    const ProgramRun run = Run();
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    ExpectFaultEntry(c.faultNumber);
    EXPECT_EQ("yesterday's bulletin", ReadHostFile(kBulletin));
    TearDown();
  }
}

// Through a link, a path that climbs or a second name, the bulletin may be a file the run reads
// or the error log: fault 75 before the cut, and every file keeps its bytes but for the error
// log's one new entry.
TEST_F(ProgramTest, ABulletinThatIsAFileTheRunReadsOrTheErrorLogIsFault75) {
  const auto setupWithText = [](const std::string& text) {
    std::string setup = ReadHostFile("wendrop.cfg");
    return setup.replace(setup.find("Callers.bbs"), 11, text);
  };
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* directory;  // the run's current directory, where its error log goes
    const char* setupFile;
  } cases[] = {
      {"display linked to mwork, TEXT=callers.log",
       [&] {
         std::filesystem::remove_all("c/ostrel/display");
         std::filesystem::create_directory_symlink("mwork", "c/ostrel/display");
         WriteHostFile("wendrop.cfg", setupWithText("callers.log"));
       },
       ".", "wendrop.cfg"},
      {"TEXT reaching the setup file", [&] { WriteHostFile("x", setupWithText("..\\..\\..\\x")); },
       ".", "x"},
      {"TEXT=WENDROP.ERR in the current directory",
       [&] {
         WriteHostFile("wendrop.cfg", setupWithText("WENDROP.ERR"));
         WriteHostFile("c/ostrel/display/WENDROP.ERR", "earlier entries\r\n");
       },
       "c/ostrel/display", "../../../wendrop.cfg"},
      {"TEXT=WENDROP.ERR in the current directory, no log yet",
       [&] { WriteHostFile("wendrop.cfg", setupWithText("WENDROP.ERR")); }, "c/ostrel/display",
       "../../../wendrop.cfg"},
      {"a bulletin linked hard to the callers log",
       [] { std::filesystem::create_hard_link(kCallersLog, kBulletin); }, ".", "wendrop.cfg"},
  };
  const auto filesNow = [this] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
      if (entry.is_regular_file()) {
        files[entry.path().lexically_relative(Root()).string()] = ReadHostFile(entry.path());
      }
    }
    return files;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh copy of the board for each case
    c.prepare();
    const auto before = filesNow();
    std::filesystem::current_path(c.directory);
    const ProgramRun run = Run(c.setupFile);
    std::filesystem::current_path(Root());
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    auto after = filesNow();
    const std::string errorLog =
        (std::filesystem::path(c.directory) / "WENDROP.ERR").lexically_normal().string();
    const std::string entry = kEntryStart + "Error 75 at address 684 \r\n";
    const std::string logStart = before.count(errorLog) != 0 ? before.at(errorLog) : kHeading;
    EXPECT_EQ(logStart + entry, ReadStamped(errorLog, logStart + entry));
    after.erase(errorLog);
    auto unchanged = before;
    unchanged.erase(errorLog);
    EXPECT_EQ(unchanged, after);
    TearDown();
  }
}

TEST_F(ProgramTest, MissingDisplayDirectoryIsFault76) {
  std::filesystem::remove_all("c/ostrel/display");
  const ProgramRun run = Run();
  EXPECT_EQ(2, run.exitStatus);
  ExpectFaultEntry(76);
  EXPECT_FALSE(HostFileExists("c/ostrel/display"));
}

TEST_F(ProgramTest, EmptyCallersLogGivesTheNoCallersBulletin) {
  for (const std::string log : {"", "\x1a"}) {
    SCOPED_TRACE(log.size());
    WriteHostFile(kCallersLog, log);
    const ProgramRun run = Run();
    EXPECT_EQ(0, run.exitStatus);
    const std::string bulletin = ReadHostFile(kBulletin);
    EXPECT_NE(std::string::npos,
              bulletin.find("\r\n" + std::string(29, ' ') + "@X0ANo callers yet today!\r\n"));
    EXPECT_EQ("@PAUSE@\r\n", bulletin.substr(bulletin.size() - 9));
    EXPECT_NE(std::string::npos, run.output.find("Processing Caller Log:\n"));
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
}

TEST_F(ProgramTest, FullDiskKeepsWhatFitAndLogsFault61) {
  const long limit = 700;
  const ProgramRun run = Run("wendrop.cfg", limit);
  EXPECT_EQ(2, run.exitStatus);
  const std::string kept = ExampleBulletin().substr(0, limit);
  EXPECT_EQ(kept, ReadStamped(kBulletin, kept));
  ExpectFaultEntry(61);
}

TEST_F(ProgramTest, FaultDuringThePassKeepsTheCountAndTheRowsWritten) {
  const std::string log = ReadHostFile(kCallersLog);
  const std::string firstSix = log.substr(0, log.find("  Read 14"));  // lines 1 to 2
  WriteHostFile(kCallersLog, firstSix + std::string(40000, 'x') + "\r\n");
  const ProgramRun run = Run();
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(FaultScreen("   2"), run.output);
  ExpectFaultEntry(15);
  const std::string whole = ExampleBulletin();
  const std::string headerAndFirstRow = whole.substr(0, whole.find(" @X0F  2"));
  EXPECT_EQ(headerAndFirstRow, ReadStamped(kBulletin, headerAndFirstRow));
}

TEST_F(ProgramTest, ReadOnlyErrorLogEndsWithTheConsoleLineAlone) {
  WriteHostFile("setup.cfg", "TEXT=CALLERS.BBS\r\n");
  WriteHostFile("WENDROP.ERR", "earlier entries\r\n");
  MakeReadOnly("WENDROP.ERR");
  const ProgramRun run = Run("setup.cfg");
  EXPECT_EQ(2, run.exitStatus);
  // The handler's lines are written over the missing-setting lines, whose last byte shows.
  std::string start = FaultScreen("") + "Error 75 at pgm-ctr: ";
  start.replace(start.find("error.") + 6, 0, "G");
  EXPECT_EQ(start, run.output.substr(0, start.size()));
  EXPECT_EQ(run.output.size() - 1, run.output.find('\n', start.size()));
  EXPECT_EQ("earlier entries\r\n", ReadHostFile("WENDROP.ERR"));
}

// Runs started together (after-call events of two nodes, a timer) take turns on the bulletin:
// each round leaves one run's whole bulletin, never one torn by the other. Which run came last
// is the point here, not the clock, so every date and time is put back to the example's.
TEST_F(ProgramTest, RunsWritingOneBulletinTakeTurns) {
  const auto stamped = [](const std::string& bulletin) {
    return std::regex_replace(
        std::regex_replace(bulletin, std::regex(R"(\d\d-\d\d-\d{4})"), kExampleDate),
        std::regex(R"(\d\d:\d\d:\d\d)"), kExampleTime);
  };
  std::string otherSetup = ReadHostFile("wendrop.cfg");
  otherSetup.replace(otherSetup.find("Local=yes"), 9, "Local=no");  // fewer rows, shorter
  WriteHostFile("other.cfg", otherSetup);
  // Lines the pass reads and leaves out keep both runs busy between opening the bulletin and
  // writing it, so that they overlap.
  std::string log = ReadHostFile(kCallersLog);
  for (int i = 0; i < 50000; ++i) {
    log += "  Read 14 messages\r\n";
  }
  WriteHostFile(kCallersLog, log);
  ASSERT_EQ(0, Run("other.cfg").exitStatus);
  const std::string otherBulletin = stamped(ReadHostFile(kBulletin));
  ASSERT_NE(ExampleBulletin(), otherBulletin);
  const std::vector<std::string> environment = {"WENDROP_DRIVE_C=" + Root() + "/c"};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    int otherStatus = -1;
    std::thread other(
        [&] { otherStatus = RunProgram(WENDROP_BINARY, {"other.cfg"}, environment).exitStatus; });
    EXPECT_EQ(0, RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, environment).exitStatus);
    other.join();
    EXPECT_EQ(0, otherStatus);
    const std::string bulletin = stamped(ReadHostFile(kBulletin));
    EXPECT_TRUE(bulletin == ExampleBulletin() || bulletin == otherBulletin) << bulletin;
  }
}

// Failing runs at once each add their entry whole, once, after the one heading.
TEST_F(ProgramTest, FailingRunsAtOnceEachLogTheirWholeEntry) {
  std::filesystem::remove(kCallersLog);
  const std::vector<std::string> environment = {"WENDROP_DRIVE_C=" + Root() + "/c"};
  for (const std::string earlier : {"", "earlier entries\r\n"}) {
    SCOPED_TRACE(earlier);
    std::filesystem::remove("WENDROP.ERR");
    if (!earlier.empty()) {
      WriteHostFile("WENDROP.ERR", earlier);
    }
    std::vector<std::thread> runs;
    for (int i = 0; i < 8; ++i) {
      runs.emplace_back([&] {
        EXPECT_EQ(2, RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, environment).exitStatus);
      });
    }
    for (auto& run : runs) {
      run.join();
    }
    const std::string log = ReadHostFile("WENDROP.ERR");
    const std::string start = earlier.empty() ? kHeading : earlier;
    ASSERT_EQ(start, log.substr(0, start.size()));
    std::istringstream entries(log.substr(start.size()));
    int count = 0;
    for (std::string entry; std::getline(entries, entry, '\n'); ++count) {
      EXPECT_TRUE(std::regex_match(
          entry, std::regex(R"(\d\d-\d\d-\d{4}  \d\d:\d\d:\d\d    Error 53 at address \d+ \r)")))
          << entry;
    }
    EXPECT_EQ(8, count);
  }
}

// The bulletin is held by another run, so this one waits for it with the callers log open and
// its screen drawn up to there; each signal then ends it at once with the files as they were.
TEST_F(ProgramTest, ASignalWhileWaitingForTheBulletinEndsTheRunLeavingItAsItWas) {
  const std::string lastRun = "last run's bulletin\r\n";
  WriteHostFile(kBulletin, lastRun);
  const int holder = open(kBulletin, O_RDWR);
  ASSERT_EQ(0, flock(holder, LOCK_EX));
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGRTMIN}) {
    SCOPED_TRACE(signalNumber);
    const ProgramRun run =
        RunProgramUntilSignal(WENDROP_BINARY, {"wendrop.cfg"}, {"WENDROP_DRIVE_C=" + Root() + "/c"},
                              kBulletin, signalNumber);
    EXPECT_EQ(128 + signalNumber, run.exitStatus);
    EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:\n", run.output);
    EXPECT_EQ(lastRun, ReadHostFile(kBulletin));
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
  close(holder);
}

// Another run holds the bulletin for longer than this one waits: the run ends in fault 70 with
// the bulletin as the other run has it.
TEST_F(ProgramTest, ABulletinHeldTooLongIsFault70AndStaysAsItWas) {
  const std::string otherRuns = "the other run's bulletin\r\n";
  WriteHostFile(kBulletin, otherRuns);
  const int holder = open(kBulletin, O_RDWR);
  ASSERT_EQ(0, flock(holder, LOCK_EX));
  const ProgramRun run = RunWithShortLockWait();
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(FaultScreen(""), run.output);
  ExpectFaultEntry(70);
  EXPECT_EQ(otherRuns, ReadHostFile(kBulletin));
  close(holder);
}

// A signal while the screen is drawn live on a terminal, here while the run waits for the held
// bulletin with its colours in force and its cursor hidden: the terminal gets its colours and
// its cursor back, on the line below the screen, where the shell goes on.
TEST_F(ProgramTest, ASignalOnATerminalPutsTheTerminalBack) {
  WriteHostFile(kBulletin, "");
  const int holder = open(kBulletin, O_RDWR);
  ASSERT_EQ(0, flock(holder, LOCK_EX));
  const struct {
    int signalNumber;
    const char* noColor;
    const char* start;  // as the drawing starts: cursor hidden, colours reset, terminal cleared
    const char* end;
  } cases[] = {
      {SIGINT, "", "\x1b[?25l\x1b[0m\x1b[H\x1b[2J", "\x1b[0m\x1b[?25h\x1b[25;1H\r\n"},
      {SIGTERM, "1", "\x1b[?25l\x1b[H\x1b[2J", "\x1b[?25h\x1b[25;1H\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signalNumber);
    const ProgramRun run = RunProgramOnTerminal(
        WENDROP_BINARY, {"wendrop.cfg"},
        {"WENDROP_DRIVE_C=" + Root() + "/c", std::string("NO_COLOR=") + c.noColor}, kBulletin,
        c.signalNumber);
    EXPECT_EQ(128 + c.signalNumber, run.exitStatus);
    const std::string start = c.start;
    const std::string end = c.end;
    ASSERT_GT(run.output.size(), start.size() + end.size());
    EXPECT_EQ(start, run.output.substr(0, start.size()));
    EXPECT_EQ(end, run.output.substr(run.output.size() - end.size()));
    EXPECT_EQ(*c.noColor == '\0', run.output.find("\x1b[0;") != std::string::npos);
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
  close(holder);
}

// Started with standard streams closed, the run keeps the screen out of its files: the numbers
// the streams left free are not the callers log's or the bulletin's.
TEST_F(ProgramTest, ClosedStandardStreamsNeverBecomeTheRunsFiles) {
  const std::vector<std::string> environment = {"WENDROP_DRIVE_C=" + Root() + "/c"};
  const std::vector<int> closedSets[] = {{0, 1}, {0, 1, 2}};
  for (const auto& closed : closedSets) {
    SCOPED_TRACE(closed.size());
    std::filesystem::remove(kBulletin);
    const ProgramRun run =
        RunProgramWithStreamsClosed(WENDROP_BINARY, {"wendrop.cfg"}, environment, closed);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(ExampleBulletin(),
              WithExampleStamps(ReadHostFile(kBulletin), ExampleBulletin(), run));
  }
  // A signal while the run waits for the bulletin prints the screen as it stood.
  const std::string lastRun = "last run's bulletin\r\n";
  for (const auto& closed : closedSets) {
    SCOPED_TRACE(closed.size());
    WriteHostFile(kBulletin, lastRun);
    const int holder = open(kBulletin, O_RDWR | O_CLOEXEC);
    ASSERT_EQ(0, flock(holder, LOCK_EX));
    const ProgramRun run = RunProgramWithStreamsClosed(WENDROP_BINARY, {"wendrop.cfg"}, environment,
                                                       closed, kBulletin, SIGTERM);
    EXPECT_EQ(128 + SIGTERM, run.exitStatus);
    EXPECT_EQ(lastRun, ReadHostFile(kBulletin));
    close(holder);
  }
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

}  // namespace wendrop::driver
