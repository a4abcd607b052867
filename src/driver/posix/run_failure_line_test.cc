// End-to-end: the line on standard error that says why a run failed, for every way a run can
// fail and every everyday slip, names in it shown in their visible form.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "driver/posix/run_test_support.h"

namespace wendrop::driver {

// Every way a run can fail says what failed on standard error, after a screen and a log entry
// that stay as they always were. "{root}" in a line stands for the board's directory.
TEST_F(ProgramTest, EveryFailingRunSaysWhyOnStandardError) {
  const std::string notSetUp = BannerRows() + "      Please set up the program!ing Caller Log:\n";
  const std::string missingText = BannerRows() + std::string(25, ' ') +
                                  "Processing Caller Log:\n\n\nTEXT is not defined in SETUP.CFG\n" +
                                  "Please correct and try again!\n";
  const std::string fullDisk =
      BannerRows() + std::string(25, ' ') + "Processing Caller Log:  23\n" + std::string(24, ' ') +
      "Writing Output File CALLERS.BBS\n\n" + "Wendrop has exited with an error.\n" +
      "Please check your setup or contact the author for help.\n";
  const std::string faultBeforeTheBanner =
      std::string(7, '\n') + "Wendrop has exited with an error.\n" +
      "Please check your setup or contact the author for help.\n";
  const std::string missingTextEntry =
      kHeading + kEntryStart + "TEXT is not defined in SETUP.CFG\r\n";
  const struct {
    const char* name;
    std::string setupFile;  // none when empty
    long fileSizeLimit;
    int exitStatus;
    std::string screen;
    // The fault number of the one entry in a new error log, or 0 and the log's bytes (none
    // when empty).
    int faultNumber;
    std::string log;
    std::string line;
    std::function<void()> prepare;
  } cases[] = {
      {"no setup file named", "", 0, 2, FaultScreen(""), 64, "",
       "wendrop: no setup file named (fault 64); usage: wendrop SETUPFILE (see wendrop --help)\n",
       [] {}},
      {"no setup file", "absent.cfg", 0, 1, notSetUp, 0, "",
       "wendrop: setup file absent.cfg is missing or empty; write one with OSTREL= and TEXT= "
       "lines (see wendrop(1))\n",
       [] {}},
      {"a setup file's name too long", std::string(33000, 'x'), 0, 2, faultBeforeTheBanner, 15, "",
       "wendrop: the setup file's name is longer than 32,750 bytes (fault 15)\n", [] {}},
      {"a setup file's name ending in a separator", "board/", 0, 2, FaultScreen(""), 75, "",
       "wendrop: setup file board/: the name ends in a separator, so it names a directory "
       "(fault 75)\n",
       [] {}},
      {"an empty read-only setup file", "empty.cfg", 0, 2, FaultScreen(""), 75, "",
       std::string("wendrop: setup file empty.cfg: ") + kReadOnlyByRule + " (fault 75)\n",
       [] {
         WriteHostFile("empty.cfg", "");
         MakeReadOnly("empty.cfg");
       }},
      {"a setting missing", "setup.cfg", 0, 1, missingText, 0, missingTextEntry,
       "wendrop: setup.cfg: TEXT is not defined; add a TEXT= line naming the bulletin\n",
       [] { WriteHostFile("setup.cfg", "OSTREL=C:\\OSTREL\r\n"); }},
      {"a setup line without =", "wendrop.cfg", 0, 2, FaultScreen(""), 5, "",
       "wendrop: setup file wendrop.cfg: line 2, `bad line`, is neither a setting nor a comment "
       "(fault 5); "
       "write each setting as KEY=value, and start comments with ;\n",
       [] { WriteHostFile("wendrop.cfg", "OSTREL=C:\\OSTREL\r\nbad line\r\n"); }},
      {"no callers log", "wendrop.cfg", 0, 2, FaultScreen(""), 53, "",
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: No such file or directory "
       "(fault 53)\n",
       [] { std::filesystem::remove(kCallersLog); }},
      {"no host directory", "wendrop.cfg", 0, 2, FaultScreen(""), 76, "",
       "wendrop: callers log {root}/c/GONE/MWORK/CALLERS.LOG: No such file or directory "
       "(fault 76); check OSTREL in wendrop.cfg\n",
       [] { WriteHostFile("wendrop.cfg", "OSTREL=C:\\GONE\r\nTEXT=CALLERS.BBS\r\n"); }},
      {"no display directory", "wendrop.cfg", 0, 2, FaultScreen(""), 76, "",
       "wendrop: bulletin {root}/c/ostrel/DISPLAY/CALLERS.BBS: No such file or directory "
       "(fault 76); check OSTREL in wendrop.cfg\n",
       [] { std::filesystem::remove_all("c/ostrel/display"); }},
      {"a read-only bulletin", "wendrop.cfg", 0, 2, FaultScreen(""), 75, "",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: " + ReadOnlyReason(kBulletin) +
           " (fault 75)\n",
       [] {
         WriteHostFile(kBulletin, "yesterday's bulletin");
         MakeReadOnly(kBulletin);
       }},
      {"a bulletin name with a wildcard", "wendrop.cfg", 0, 2, FaultScreen(""), 64, "",
       "wendrop: bulletin C:\\Ostrel\\display\\Call*.bbs: not a name the host can hold: empty, "
       "with * or ?, a NUL byte, or too long (fault 64); check TEXT in wendrop.cfg\n",
       [] {
         std::string setup = ReadHostFile("wendrop.cfg");
         WriteHostFile("wendrop.cfg", setup.replace(setup.find("Callers.bbs"), 11, "Call*.bbs"));
       }},
      {"a bulletin name of blanks", "wendrop.cfg", 0, 2, FaultScreen(""), 64, "",
       "wendrop: bulletin C:\\Ostrel\\display\\   : a part of the name is empty without the "
       "blanks and dots at its end (fault 64); check TEXT in wendrop.cfg\n",
       [] {
         std::string setup = ReadHostFile("wendrop.cfg");
         WriteHostFile("wendrop.cfg", setup.replace(setup.find("Callers.bbs"), 11, "   "));
       }},
      {"a callers-log line too long", "wendrop.cfg", 0, 2, FaultScreen("   2"), 15, "",
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: a line longer than 32,750 bytes "
       "(fault 15)\n",
       [] {
         const std::string log = ReadHostFile(kCallersLog);
         const std::string firstTwoLines = log.substr(0, log.find("  Read 14"));
         WriteHostFile(kCallersLog, firstTwoLines + std::string(40000, 'x') + "\r\n");
       }},
      {"a full disk", "wendrop.cfg", 700, 2, fullDisk, 61, "",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: File too large (fault 61)\n", [] {}},
      {"a read-only error log under a fault", "wendrop.cfg", 0, 2,
       FaultScreen("") + "Error 75 at pgm-ctr: 618\n", 0, "earlier entries\r\n",
       std::string("wendrop: callers log {root}/c/ostrel/mwork/callers.log: No such file or "
                   "directory (fault 53); the error log WENDROP.ERR got no entry: ") +
           ReadOnlyReason("WENDROP.ERR") + " (fault 75)\n",
       [] {
         std::filesystem::remove(kCallersLog);
         WriteHostFile("WENDROP.ERR", "earlier entries\r\n");
         MakeReadOnly("WENDROP.ERR");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    c.prepare();
    const ProgramRun run =
        c.setupFile.empty() ? RunWith({}) : Run(c.setupFile, {.fileSizeLimit = c.fileSizeLimit});
    EXPECT_EQ(c.exitStatus, run.exitStatus);
    EXPECT_EQ(c.screen, run.output);
    EXPECT_EQ(ExpectedLine(c.line), run.error);
    if (c.faultNumber != 0) {
      ExpectFaultEntry(c.faultNumber);
    } else if (!c.log.empty()) {
      EXPECT_EQ(c.log, ReadStamped("WENDROP.ERR", c.log));
    } else {
      EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
    }
  }
}

// An everyday slip gets words that point at the fix: a setup file's name that cannot be
// created where it was typed, a file of another account's, a drive whose own directory is
// missing, a name that looks like an option. Where the host's permissions matter, root runs it
// as the board's account. "{root}" in a line stands for the board's directory, "{owned PATH}"
// for whose the file at PATH is and its mode.
TEST_F(ProgramTest, EverydaySlipsGetWordsThatPointAtTheFix) {
  const std::string notSetUp = BannerRows() + "      Please set up the program!ing Caller Log:\n";
  const struct {
    const char* name;
    std::string setupFile;
    std::string driveVariable;  // for a run of the test's own with drive C mapped so
    int exitStatus;
    std::string screen;
    int faultNumber;  // of the one entry in a new error log, or 0 for none
    std::string line;
    std::function<void()> prepare;
  } cases[] = {
      {"a setup file's name in a directory the run cannot write", "{root}/etc/wendrop.cf", "", 2,
       FaultScreen(""), 75,
       "wendrop: setup file {root}/etc/wendrop.cf does not exist and cannot be created there: "
       "Permission denied (fault 75)\n",
       [] {
         MakeHostDirectory("etc");
         SetPermissions("etc", 0555);
       }},
      {"the same, spelled otherwise than the host", "ETC/Wendrop.cf", "", 2, FaultScreen(""), 75,
       "wendrop: setup file ETC/Wendrop.cf (etc/Wendrop.cf) does not exist and cannot be created "
       "there: Permission denied (fault 75)\n",
       [] {
         MakeHostDirectory("etc");
         SetPermissions("etc", 0555);
       }},
      {"a bulletin of another account's", "wendrop.cfg", "", 2, FaultScreen(""), 75,
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: Permission denied{owned " +
           std::string(kBulletin) + "} (fault 75)\n",
       [] {
         WriteHostFile(kBulletin, "a root run's bulletin\r\n");
         if (!RunsAsAdministrator()) {
           MakeReadOnly(kBulletin);  // the board's account cannot own another's file
         }
       }},
      {"an error log of another account's", "wendrop.cfg", "", 2,
       FaultScreen("") + "Error 75 at pgm-ctr: 618\n", 0,
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: No such file or directory (fault "
       "53); the error log WENDROP.ERR got no entry: Permission denied{owned WENDROP.ERR} (fault "
       "75)\n",
       [] {
         std::filesystem::remove(kCallersLog);
         WriteHostFile("WENDROP.ERR", "a root run's entries\r\n");
         if (!RunsAsAdministrator()) {
           MakeReadOnly("WENDROP.ERR");
         }
       }},
      {"a drive mapped to a missing directory", "wendrop.cfg", "WENDROP_DRIVE_C={root}/gone", 2,
       FaultScreen(""), 76,
       "wendrop: callers log {root}/gone/OSTREL/MWORK/CALLERS.LOG: No such file or directory "
       "(fault 76); check WENDROP_DRIVE_C={root}/gone, the directory that stands for drive C:\n",
       [] {}},
      {"a drive mapped to a file", "wendrop.cfg", "WENDROP_DRIVE_C={root}/wendrop.cfg", 2,
       FaultScreen(""), 76,
       "wendrop: callers log {root}/wendrop.cfg/OSTREL/MWORK/CALLERS.LOG: Not a directory (fault "
       "76); check WENDROP_DRIVE_C={root}/wendrop.cfg, the directory that stands for drive C:\n",
       [] {}},
      {"a drive mapped under a missing directory", "wendrop.cfg", "WENDROP_DRIVE_C={root}/gone/c",
       2, FaultScreen(""), 76,
       "wendrop: callers log {root}/gone/c/OSTREL/MWORK/CALLERS.LOG: No such file or directory "
       "(fault 76); check WENDROP_DRIVE_C={root}/gone/c, the directory that stands for drive "
       "C:\n",
       [] {}},
      {"a short option", "-v", "", 1, notSetUp, 0,
       "wendrop: setup file -v is missing or empty (options: --help, --version); write one with "
       "OSTREL= and TEXT= lines (see wendrop(1))\n",
       [] {}},
      {"a long option", "--verbose", "", 1, notSetUp, 0,
       "wendrop: setup file --verbose is missing or empty (options: --help, --version); write one "
       "with OSTREL= and TEXT= lines (see wendrop(1))\n",
       [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    SetPermissions(Root(), 0777);  // for the board's account's error log
    c.prepare();
    const std::string tree = TreeListing(".");
    const std::string setupFile = AtRoot(c.setupFile);
    const ProgramRun run = c.driveVariable.empty()
                               ? Run(setupFile, {.asBoardAccount = true})
                               : Run(setupFile, {.environment = {AtRoot(c.driveVariable)}});
    EXPECT_EQ(c.exitStatus, run.exitStatus);
    EXPECT_EQ(c.screen, run.output);
    EXPECT_EQ(ExpectedLine(c.line), run.error);
    if (c.faultNumber != 0) {
      ExpectFaultEntry(c.faultNumber);
      std::filesystem::remove("WENDROP.ERR");
    }
    EXPECT_EQ(tree, TreeListing("."));
  }
}

// A name that the setup file or the command line hands the run reaches standard error in its
// visible form, so that it can neither steer the terminal (clear it, set its title) nor make a
// second "wendrop:" line in a scheduled job's mail: the line stays one line. "{root}" in a line
// stands for the board's directory.
TEST_F(ProgramTest, NamesInTheLineOnStandardErrorAreShownInTheirVisibleForm) {
  const std::string usage =
      " is missing or empty; write one with OSTREL= and TEXT= lines (see "
      "wendrop(1))\n";
  const auto setupWith = [](const std::string& key, const std::string& value) {
    std::string setup = ReadHostFile("wendrop.cfg");
    const std::size_t at = setup.find(key + "=") + key.size() + 1;
    return setup.replace(at, setup.find("\r\n", at) - at, value);
  };
  const struct {
    const char* name;
    std::string setupFile;
    std::string setup;  // written to `setupFile` when not empty
    std::string line;
    std::function<void()> prepare;
  } cases[] = {
      {"a setup file's name that sets the title", "\x1b]0;owned\x07.cfg", "",
       "wendrop: setup file \\x1b]0;owned\\x07.cfg" + usage, [] {}},
      {"a setup file's name that forges a line", "x.cfg\r\nwendrop: all is well\r", "",
       "wendrop: setup file x.cfg\\x0d\\x0awendrop: all is well\\x0d" + usage, [] {}},
      {"a setup file's name in UTF-8, invalid and valid", "caf\xc3\xa9\xff\x7f.cfg", "",
       "wendrop: setup file caf\xc3\xa9\\xff\\x7f.cfg" + usage, [] {}},
      {"a setup file's name in a missing setting", "\x1b[2J.cfg", "OSTREL=C:\\OSTREL\r\n",
       "wendrop: \\x1b[2J.cfg: TEXT is not defined; add a TEXT= line naming the bulletin\n", [] {}},
      {"OSTREL that clears the screen", "wendrop.cfg", setupWith("Ostrel", "C:\\Gone\x1b[2J\x7f"),
       "wendrop: callers log {root}/c/GONE\\x1b[2J\\x7f/MWORK/CALLERS.LOG: No such file or "
       "directory (fault 76); check OSTREL in wendrop.cfg\n",
       [] {}},
      {"OSTREL in UTF-8, invalid and valid", "wendrop.cfg",
       setupWith("Ostrel", "C:\\Gone\xc3\xa9\xe2\x95"),
       "wendrop: callers log {root}/c/GONE\xc3\xa9\\xe2\\x95/MWORK/CALLERS.LOG: No such file or "
       "directory (fault 76); check OSTREL in wendrop.cfg\n",
       [] {}},
      {"TEXT that rings and sets the title", "wendrop.cfg", setupWith("Text", "\x1b]0;x\x07.bbs"),
       "wendrop: bulletin {root}/c/ostrel/DISPLAY/\\x1b]0;X\\x07.BBS: No such file or directory "
       "(fault 76); check OSTREL in wendrop.cfg\n",
       [] { std::filesystem::remove_all("c/ostrel/display"); }},
      {"TEXT as given, and the setup file's name",
       "\x9b"
       "2J.cfg",
       setupWith("Text", "C*\x1b[2J.bbs"),
       "wendrop: bulletin C:\\Ostrel\\display\\C*\\x1b[2J.bbs: not a name the host can hold: "
       "empty, with * or ?, a NUL byte, or too long (fault 64); check TEXT in \\x9b2J.cfg\n",
       [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    c.prepare();
    if (!c.setup.empty()) {
      WriteHostFile(c.setupFile, c.setup);
    }
    const ProgramRun run = Run(c.setupFile);
    EXPECT_NE(0, run.exitStatus);
    EXPECT_EQ(AtRoot(c.line), run.error);
    EXPECT_EQ(1, std::count(run.error.begin(), run.error.end(), '\n'));
    EXPECT_TRUE(std::none_of(run.error.begin(), run.error.end() - 1, [](char byte) {
      return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f;
    })) << run.error;
  }
}

}  // namespace wendrop::driver
