// End-to-end: the built program on a scratch copy of the example board, and what a run leaves:
// the bulletin, the screen and the error log, for the callers log in each of its forms and for
// faults before and during the pass. The program reads the real clock; its date and time texts
// are checked against the clock's readings around the run.

#include "driver/run.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

}  // namespace wendrop::driver
