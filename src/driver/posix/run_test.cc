// End-to-end: the built program on a scratch copy of the example board. The program reads the
// real clock; its date and time texts are checked against the clock's readings around the run.

#include "driver/run.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>

#include "driver/posix/run_test_support.h"

namespace wendrop::driver {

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
  EXPECT_EQ("", run.error);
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

// As an editor that marks its UTF-8 files saves it: the byte-order mark before the first line,
// a comment or a setting, is no part of it.
TEST_F(ProgramTest, SetupFileWithAByteOrderMarkGivesTheExampleBulletin) {
  const std::string setup = ReadHostFile("wendrop.cfg");
  const std::string settings = setup.substr(setup.find("Ostrel="));
  for (const std::string& lines : {setup, settings}) {
    SCOPED_TRACE(lines.substr(0, 10));
    FreshBoard();
    WriteHostFile("wendrop.cfg", "\xef\xbb\xbf" + lines);
    const ProgramRun run = Run();
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(ExampleBulletin(), ReadStamped(kBulletin, ExampleBulletin()));
    EXPECT_EQ("", run.error);
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
}

// An editor's trailing blank or dot in a name finds the file that the name means, as DOS finds
// it, in every name the run takes: the bulletin the callers see is written, no file is made
// beside it, and the screen shows TEXT as the setup file gives it, upper-cased.
TEST_F(ProgramTest, ATrailingBlankOrDotInANameFindsTheFileItMeans) {
  const auto setupWith = [](const std::string& key, const std::string& value) {
    std::string setup = ReadHostFile("wendrop.cfg");
    const std::size_t at = setup.find(key + "=") + key.size() + 1;
    return setup.replace(at, setup.find("\r\n", at) - at, value);
  };
  const auto treeNames = [] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
      names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string lowerCaseBulletin = "c/ostrel/display/callers.bbs";
  const struct {
    const char* name;
    std::string setupFile;
    std::string setup;  // written to wendrop.cfg when not empty
    std::string bulletin;
    const char* shownName;  // on the plain screen, whose rows end at their last character
    bool bulletinThere;     // as callers.bbs, from an earlier run
  } cases[] = {
      {"TEXT ending in a blank", "wendrop.cfg", setupWith("Text", "callers.bbs "),
       lowerCaseBulletin, "CALLERS.BBS", true},
      {"TEXT ending in a dot and a blank", "wendrop.cfg", setupWith("Text", "Callers. "),
       "c/ostrel/display/CALLERS", "CALLERS.", false},
      {"OSTREL ending in a blank", "wendrop.cfg", setupWith("Ostrel", "C:\\OSTREL "), kBulletin,
       "CALLERS.BBS", false},
      {"OSTREL with parts ending in dots", "wendrop.cfg", setupWith("Ostrel", "C:\\.\\Ostrel..\\"),
       lowerCaseBulletin, "CALLERS.BBS", true},
      {"the setup file's name ending in a blank", "wendrop.cfg ", "", kBulletin, "CALLERS.BBS",
       false},
      {"the setup file's name ending in dots", "wendrop.cfg..", "", kBulletin, "CALLERS.BBS",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    if (!c.setup.empty()) {
      WriteHostFile("wendrop.cfg", c.setup);
    }
    if (c.bulletinThere) {
      WriteHostFile(lowerCaseBulletin, "yesterday's bulletin\r\n");
    }
    std::vector<std::string> names = treeNames();
    if (!c.bulletinThere) {
      names.push_back("./" + c.bulletin);
      std::sort(names.begin(), names.end());
    }
    const ProgramRun run = Run(c.setupFile);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(ExampleBulletin(), ReadStamped(c.bulletin, ExampleBulletin()));
    EXPECT_EQ(names, treeNames());
    EXPECT_NE(std::string::npos,
              run.output.find(std::string("Writing Output File ") + c.shownName + "\n"))
        << run.output;
    EXPECT_EQ("", run.error);
  }
}

// A log that went through a tool of the host's, or whose lines end each their own way: a LF or a
// CR ends a line as a CR LF does, a LF after a CR belongs to it and a LF after a LF ends an empty
// line, so the run writes the bulletin and the screen of the same lines ended in CR LF.
TEST_F(ProgramTest, CallersLogWithLfOrMixedLineEndsGivesTheRunOfItsCrLfTwin) {
  const std::string day = ReadHostFile(kCallersLog);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < day.size(); at = day.find("\r\n", at) + 2) {
    lines.push_back(day.substr(at, day.find("\r\n", at) - at));
  }
  const auto ended = [&lines](const std::vector<std::string>& ends) {
    std::string log;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      log += lines[i] + ends[i % ends.size()];
    }
    return log;
  };
  const struct {
    const char* name;
    std::vector<std::string> ends;
    std::vector<std::string> twinEnds;
  } cases[] = {
      {"LF", {"\n"}, {"\r\n"}},
      {"mixed",
       {"\n", "\r\n", "\r", "\n\n", "\r\n\n", "\n\r"},
       {"\r\n", "\r\n", "\r", "\r\n\r\n", "\r\n\r\n", "\r\n\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile(kCallersLog, ended(c.twinEnds));
    const ProgramRun twin = Run();
    ASSERT_EQ(0, twin.exitStatus);
    const std::string twinBulletin = ReadStamped(kBulletin, ExampleBulletin());
    WriteHostFile(kCallersLog, ended(c.ends));
    const ProgramRun run = Run();
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(twinBulletin, ReadStamped(kBulletin, ExampleBulletin()));
    EXPECT_EQ(twin.output, run.output);
    EXPECT_EQ("", run.error);
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
  EXPECT_EQ(day, ended({"\r\n"}));  // the LF log's twin is the example log
}

// A text that does not reach standard output is no success: a script would take the empty
// output for the answer. A standard output the program was started without takes no text.
TEST_F(ProgramTest, AFailedWriteOfAnOptionsTextIsExit1WithTheReason) {
  const struct {
    const char* redirection;
    const char* reason;
  } outputs[] = {
      {">/dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const auto& output : outputs) {
    for (const char* option : {"--help", "-h", "--version"}) {
      SCOPED_TRACE(std::string(option) + " " + output.redirection);
      const ProgramRun run = RunProgram("/bin/sh", {"-c", std::string("'") + WENDROP_BINARY + "' " +
                                                              option + " " + output.redirection});
      EXPECT_EQ(1, run.exitStatus);
      EXPECT_EQ(std::string("wendrop: cannot write to standard output: ") + output.reason + "\n",
                run.error);
      EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
    }
  }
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
  std::filesystem::create_symlink("empty.cfg", "link.cfg");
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
  SetPermissions(Root(), 0777);
  const std::string setup = ReadHostFile("wendrop.cfg");
  WriteHostFile("locked/wendrop.cfg", setup);
  SetPermissions("locked", 0333);
  if (RunsAsAdministrator()) {
    GiveToBoardAccount("locked");
  }
  const ProgramRun run = Run("LOCKED/WENDROP.CFG", {.asBoardAccount = true});
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(FaultScreen(""), run.output);
  ExpectFaultEntry(75);
  SetPermissions("locked", 0755);
  EXPECT_FALSE(HostFileExists("locked/WENDROP.CFG"));
  EXPECT_EQ(setup, ReadHostFile("locked/wendrop.cfg"));
}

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
    const ProgramRun run = Run(c.setupFile, {.outputOnTerminal = true});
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
    FreshBoard();
    WriteHostFile(kBulletin, "yesterday's bulletin");
    c.prepare();
    const ProgramRun run = Run();
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    ExpectFaultEntry(c.faultNumber);
    EXPECT_EQ("yesterday's bulletin", ReadHostFile(kBulletin));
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
    FreshBoard();
    c.prepare();
    const auto before = filesNow();
    std::filesystem::current_path(c.directory);
    const ProgramRun run = Run(c.setupFile);
    std::filesystem::current_path(Root());
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    EXPECT_EQ(0u, run.error.find("wendrop: bulletin ")) << run.error;
    EXPECT_TRUE(run.error.ends_with(
        ": a file this run reads or keeps, which no open for writing may cut (fault 75)\n"))
        << run.error;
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
  }
}

// The error log may be no file the run reads: when WENDROP.ERR, through a link or a second name,
// is the callers log or the setup file, a failed run writes no entry there, the file keeps every
// byte, its closing Ctrl-Z too, and the line says why the entry is missing.
TEST_F(ProgramTest, AnErrorLogThatIsAFileTheRunReadsGetsNoEntry) {
  const std::string notWritten =
      "; the error log WENDROP.ERR got no entry: a file this run reads or writes, which no open "
      "for appending may add to (fault 75)\n";
  const std::string noDisplay =
      "wendrop: bulletin {root}/c/ostrel/DISPLAY/CALLERS.BBS: No such file or directory (fault "
      "76); check OSTREL in wendrop.cfg";
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* setupFile;
    std::string line;
  } cases[] = {
      {"a link to the callers log",
       [] {
         std::filesystem::remove_all("c/ostrel/display");
         std::filesystem::create_symlink(kCallersLog, "WENDROP.ERR");
       },
       "wendrop.cfg", noDisplay + notWritten},
      {"a second name of the callers log",
       [] {
         std::filesystem::remove_all("c/ostrel/display");
         std::filesystem::create_hard_link(kCallersLog, "WENDROP.ERR");
       },
       "wendrop.cfg", noDisplay + notWritten},
      {"a link to the setup file, TEXT missing",
       [] {
         WriteHostFile("setup.cfg", "OSTREL=C:\\OSTREL\r\n");
         std::filesystem::create_symlink("setup.cfg", "WENDROP.ERR");
       },
       "setup.cfg",
       "wendrop: setup.cfg: TEXT is not defined; add a TEXT= line naming the bulletin" +
           notWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    WriteHostFile(kCallersLog, ReadHostFile(kCallersLog) + "\x1a");
    c.prepare();
    const std::string tree = TreeListing(".");
    const ProgramRun run = Run(c.setupFile);
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_TRUE(run.output.ends_with("\nError 75 at pgm-ctr: 695\n")) << run.output;
    EXPECT_EQ(AtRoot(c.line), run.error);
    EXPECT_EQ(tree, TreeListing("."));
  }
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
  const ProgramRun run = Run("wendrop.cfg", {.fileSizeLimit = limit});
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
  // The handler's try at the same log is the same refusal, told once.
  EXPECT_EQ(std::string("wendrop: setup.cfg: OSTREL is not defined; add an OSTREL= line naming ") +
                "the host's directory; the error log WENDROP.ERR got no entry: " +
                WithOwners(ReadOnlyReason("WENDROP.ERR")) + " (fault 75)\n",
            run.error);
}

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

// A line meant for a required setting that has blanks around the setting's name sets nothing;
// when that setting is missing, the line on standard error names the line and says why, while
// the screen and the error log say what they always did.
TEST_F(ProgramTest, ALineMeantForAMissingSettingIsNamedWithTheBlanksThatSpoilIt) {
  const std::string textCure = "; start the line with TEXT= and the value right after it\n";
  const struct {
    const char* name;
    std::string setup;
    const char* missingKey;
    std::string line;
  } cases[] = {
      {"a blank before =", "; the board\r\nOSTREL=C:\\OSTREL\r\nTEXT = CALLERS.BBS\r\n", "TEXT",
       "wendrop: setup.cfg: TEXT is not defined; line 3, `TEXT = CALLERS.BBS`, is not read as "
       "TEXT: no blank may stand before =" +
           textCure},
      {"a blank before the key, in lower case", " ostrel=C:\\OSTREL\nTEXT=CALLERS.BBS\n", "OSTREL",
       "wendrop: setup.cfg: OSTREL is not defined; line 1, ` ostrel=C:\\OSTREL`, is not read as "
       "OSTREL: no blank may stand before the key; start the line with OSTREL= and the value "
       "right after it\n"},
      {"tabs on both sides, the first of two lines", "OSTREL=C:\\OSTREL\r\tText\t=a\rTEXT =b\r",
       "TEXT",
       "wendrop: setup.cfg: TEXT is not defined; line 2, `\\x09Text\\x09=a`, is not read as TEXT: "
       "no blank may stand before the key or before =" +
           textCure},
      {"a long line, cut", "OSTREL=C:\\OSTREL\r\nTEXT =" + std::string(70, 'x') + "\r\n", "TEXT",
       "wendrop: setup.cfg: TEXT is not defined; line 2, `TEXT =" + std::string(51, 'x') +
           "...`, is not read as TEXT: no blank may stand before =" + textCure},
      {"another key's blanks", "OSTREL=C:\\OSTREL\r\nBBSID = x\r\n", "TEXT",
       "wendrop: setup.cfg: TEXT is not defined; add a TEXT= line naming the bulletin\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    WriteHostFile("setup.cfg", c.setup);
    const ProgramRun run = Run("setup.cfg");
    EXPECT_EQ(1, run.exitStatus);
    const std::string missing = std::string(c.missingKey) + " is not defined in SETUP.CFG";
    EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:\n\n\n" + missing +
                  "\nPlease correct and try again!\n",
              run.output);
    const std::string log = kHeading + kEntryStart + missing + "\r\n";
    EXPECT_EQ(log, ReadStamped("WENDROP.ERR", log));
    EXPECT_EQ(c.line, run.error);
  }
}

// A line that is neither a setting nor a comment is named by its number, as the lines end, and
// by its text in the visible form, cut to fit the line on standard error.
TEST_F(ProgramTest, ALineThatIsNeitherASettingNorACommentIsNamed) {
  const std::string cure =
      " is neither a setting nor a comment (fault 5); write each setting as KEY=value, and "
      "start comments with ;\n";
  const auto repeated = [](const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
      result += text;
    }
    return result;
  };
  const std::string settings = "OSTREL=C:\\OSTREL\r\nTEXT=CALLERS.BBS\r\n";
  const std::string sixty = std::string(59, 'y') + "z";
  const struct {
    const char* name;
    std::string setup;
    std::string line;
  } cases[] = {
      {"after a comment and an empty line", "; the board\r\n\r\n" + settings + "junk\r\n",
       "wendrop: setup file setup.cfg: line 5, `junk`," + cure},
      {"lines ended by LF and CR", "OSTREL=C:\\OSTREL\n;c\n\r   \rTEXT=CALLERS.BBS\r",
       "wendrop: setup file setup.cfg: line 4, `   `," + cure},
      {"a comment's ; after a blank", " ; not a comment\r\n" + settings,
       "wendrop: setup file setup.cfg: line 1, ` ; not a comment`," + cure},
      {"after a byte-order mark", "\xef\xbb\xbfjunk\r\n" + settings,
       "wendrop: setup file setup.cfg: line 1, `junk`," + cure},
      {"60 characters, whole", settings + sixty + "\r\n",
       "wendrop: setup file setup.cfg: line 3, `" + sixty + "`," + cure},
      {"61 characters, cut", settings + sixty + "z\r\n",
       "wendrop: setup file setup.cfg: line 3, `" + std::string(57, 'y') + "...`," + cure},
      {"control bytes, cut whole", settings + "\x1b[2J" + std::string(20, '\a') + "\r\n",
       "wendrop: setup file setup.cfg: line 3, `\\x1b[2J" + repeated("\\x07", 12) + "...`," + cure},
      {"UTF-8, cut by characters", settings + repeated("\xc3\xa9", 70) + "\r\n",
       "wendrop: setup file setup.cfg: line 3, `" + repeated("\xc3\xa9", 57) + "...`," + cure},
      {"invalid UTF-8", settings + "caf\xff\r\n",
       "wendrop: setup file setup.cfg: line 3, `caf\\xff`," + cure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    WriteHostFile("setup.cfg", c.setup);
    const ProgramRun run = Run("setup.cfg");
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    const std::string log = kHeading + kEntryStart + "Error 5 at address 601 \r\n";
    EXPECT_EQ(log, ReadStamped("WENDROP.ERR", log));
    EXPECT_EQ(c.line, run.error);
    EXPECT_FALSE(HostFileExists(kBulletin));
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

// Each rule of the program's own that refuses a file says which it is, whoever runs it.
TEST_F(ProgramTest, EachRuleThatRefusesAFileSaysWhichItIs) {
  const struct {
    const char* name;
    std::string line;
    std::function<void()> prepare;
  } cases[] = {
      {"a directory as the callers log",
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: a directory, not a file (fault "
       "75)\n",
       [] {
         std::filesystem::remove(kCallersLog);
         MakeHostDirectory(kCallersLog);
       }},
      {"a pipe as the callers log",
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: a pipe, not a file (fault 75)\n",
       [] {
         std::filesystem::remove(kCallersLog);
         MakeFifo(kCallersLog);
       }},
      {"a pipe as the bulletin",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: a pipe, not a file (fault 75)\n",
       [] { MakeFifo(kBulletin); }},
      {"a socket as the bulletin",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: a socket, not a file (fault 75)\n",
       [] { MakeSocket(kBulletin); }},
      {"a device as the bulletin",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: a device, not a file (fault 75)\n",
       [] { std::filesystem::create_symlink("/dev/zero", kBulletin); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    std::filesystem::remove(kBulletin);
    c.prepare();
    const ProgramRun run = Run();
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    ExpectFaultEntry(75);
    EXPECT_EQ(AtRoot(c.line), run.error);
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

// The host's own refusals, each as its fault number, its screen and the host's words for it.
TEST_F(ProgramTest, HostRefusalsGiveTheirFaultNumbersAndTheHostsWords) {
  const struct {
    const char* name;
    const char* setupFile;
    std::vector<std::string> environment;
    long openFileLimit;
    int faultNumber;
    std::string line;
    std::function<void()> prepare;
  } cases[] = {
      {"a part of the path that is a file",
       "wendrop.cfg",
       {"WENDROP_DRIVE_C={root}/c"},
       0,
       76,
       "wendrop: callers log {root}/c/ostrel/mwork/CALLERS.LOG: Not a directory (fault 76); "
       "check OSTREL in wendrop.cfg\n",
       [] {
         std::filesystem::remove_all("c/ostrel/mwork");
         WriteHostFile("c/ostrel/mwork", "a file\r\n");
       }},
      {"a drive that is not mapped",
       "wendrop.cfg",
       {},
       0,
       68,
       "wendrop: callers log C:\\Ostrel\\mwork\\callers.log: drive C: is not mapped (fault 68); "
       "set WENDROP_DRIVE_C to the directory that stands for it\n",
       [] {}},
      // Each name in its host spelling already, so that no directory is listed to find it. Of
      // five descriptors, the standard three and the callers log leave one, and the walk to the
      // bulletin, which holds a directory open beside the next part, needs more.
      {"too many open files",
       "WENDROP.CFG",
       {"WENDROP_DRIVE_C={root}/c"},
       5,
       67,
       "wendrop: bulletin {root}/c/OSTREL/DISPLAY/CALLERS.BBS: Too many open files (fault 67)\n",
       [] {
         std::filesystem::rename("c/ostrel", "c/OSTREL");
         std::filesystem::rename("c/OSTREL/mwork", "c/OSTREL/MWORK");
         std::filesystem::rename("c/OSTREL/display", "c/OSTREL/DISPLAY");
         std::filesystem::rename("c/OSTREL/MWORK/callers.log", "c/OSTREL/MWORK/CALLERS.LOG");
         WriteHostFile("WENDROP.CFG", "OSTREL=C:\\OSTREL\r\nTEXT=CALLERS.BBS\r\n");
       }},
      // Reading the process's own memory from its start, where nothing is mapped, is an
      // input/output error.
      {"an input/output error",
       "wendrop.cfg",
       {"WENDROP_DRIVE_C={root}/c"},
       0,
       57,
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: Input/output error (fault 57)\n",
       [] {
         std::filesystem::remove(kCallersLog);
         std::filesystem::create_symlink("/proc/self/mem", kCallersLog);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    c.prepare();
    std::vector<std::string> environment;
    for (const auto& entry : c.environment) {
      environment.push_back(AtRoot(entry));
    }
    const ProgramRun run =
        RunProgram(WENDROP_BINARY, {c.setupFile},
                   {.environment = environment, .openFileLimit = c.openFileLimit});
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    EXPECT_EQ(AtRoot(c.line), run.error);
    const std::string start =
        kHeading + kEntryStart + "Error " + std::to_string(c.faultNumber) + " at address ";
    EXPECT_EQ(start,
              WithExampleStamps(ReadHostFile("WENDROP.ERR"), start, run).substr(0, start.size()));
  }
}

// The bulletin's directory on a read-only mount, which a run as root or in a user namespace of
// its own can make; where neither can be made, the test says so and is skipped.
TEST_F(ProgramTest, AReadOnlyMountIsFault70) {
  WriteHostFile(kBulletin, "yesterday's bulletin");
  const ProgramRun run = Run("wendrop.cfg", {.readOnlyDirectory = "c/ostrel/display"});
  if (!run.notArranged.empty()) {
    GTEST_SKIP() << "no read-only mount can be made here: " << run.notArranged;
  }
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(FaultScreen(""), run.output);
  EXPECT_EQ("wendrop: bulletin " + Root() +
                "/c/ostrel/display/CALLERS.BBS: Read-only file system (fault 70)\n",
            run.error);
  const std::string start = kHeading + kEntryStart + "Error 70 at address ";
  EXPECT_EQ(start,
            WithExampleStamps(ReadHostFile("WENDROP.ERR"), start, run).substr(0, start.size()));
  EXPECT_EQ("yesterday's bulletin", ReadHostFile(kBulletin));
}

// Memory runs out wherever the address space is cut: in the setup file's, the callers log's or
// the bulletin's buffer, and then perhaps in the error log's too. From the least address space
// in which the run starts at all up to the most it needs, every run ends as a fault 7, with
// its screen, its entry when the log could be written, and its line.
TEST_F(ProgramTest, MemoryRunningOutIsFault7WhereverItHappens) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer, which reserves "
                  "terabytes of it";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer, which reserves "
                  "terabytes of it";
#endif
#endif
  constexpr long kStep = 64 * 1024;
  const std::regex line(
      "wendrop: (setup file wendrop\\.cfg|callers log .*/mwork/callers\\.log|bulletin "
      ".*/display/CALLERS\\.BBS): out of memory \\(fault 7\\)(; the error log WENDROP\\.ERR got "
      "no entry: out of memory \\(fault 7\\))?\n|wendrop: out of memory \\(fault 7\\)\n");
  int faultedRuns = 0;
  for (long limit = 1024 * 1024; limit < 256L * 1024 * 1024; limit += kStep) {
    std::filesystem::remove("WENDROP.ERR");
    const ProgramRun run = Run("wendrop.cfg", {.addressSpaceLimit = limit});
    if (run.exitStatus == 0) {
      break;
    }
    if (faultedRuns == 0 && run.exitStatus != 2) {
      continue;  // too little to start: the loader, or the arguments' copy, ran short
    }
    SCOPED_TRACE(limit);
    ++faultedRuns;
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_TRUE(std::regex_match(run.error, line)) << run.error;
    const bool logged = run.error.find("got no entry") == std::string::npos;
    if (logged) {
      EXPECT_EQ(FaultScreen(run.output.find("Caller Log:  23") != std::string::npos ? "  23" : ""),
                run.output);
      const std::string entry = kHeading + kEntryStart + "Error 7 at address 101 \r\n";
      EXPECT_EQ(entry, WithExampleStamps(ReadHostFile("WENDROP.ERR"), entry, run));
    } else {
      // The log was made before its buffer could not be: empty, as if there were none.
      EXPECT_EQ(FaultScreen("") + "Error 7 at pgm-ctr: 501\n", run.output);
      EXPECT_EQ("", HostFileExists("WENDROP.ERR") ? ReadHostFile("WENDROP.ERR") : "");
    }
  }
  EXPECT_LT(0, faultedRuns) << "no address-space limit made the run fault";
}

// Started with standard streams closed, the run keeps the screen out of its files: the numbers
// the streams left free are not the callers log's or the bulletin's.
TEST_F(ProgramTest, ClosedStandardStreamsNeverBecomeTheRunsFiles) {
  const std::vector<int> closedSets[] = {{0, 1}, {0, 1, 2}};
  for (const auto& closed : closedSets) {
    SCOPED_TRACE(closed.size());
    std::filesystem::remove(kBulletin);
    const ProgramRun run = Run("wendrop.cfg", {.closedStreams = closed});
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(ExampleBulletin(),
              WithExampleStamps(ReadHostFile(kBulletin), ExampleBulletin(), run));
  }
  // A signal while the run waits for the bulletin prints the screen as it stood.
  const std::string lastRun = "last run's bulletin\r\n";
  for (const auto& closed : closedSets) {
    SCOPED_TRACE(closed.size());
    WriteHostFile(kBulletin, lastRun);
    const HeldLock holder(kBulletin);
    const ProgramRun run = Run(
        "wendrop.cfg", {.closedStreams = closed, .signalNumber = SIGTERM, .signalFile = kBulletin});
    EXPECT_EQ(128 + SIGTERM, run.exitStatus);
    EXPECT_EQ(lastRun, ReadHostFile(kBulletin));
  }
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

}  // namespace wendrop::driver
