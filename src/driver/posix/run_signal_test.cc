// End-to-end: signals that end a run of the built program, and what the run leaves behind.

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/posix/run_test_support.h"
#include "driver/run.h"

namespace wendrop::driver {

// The bulletin is held by another run, so this one waits for it with the callers log open and
// its screen drawn up to there; each signal then ends it at once with the files as they were.
TEST_F(ProgramTest, ASignalWhileWaitingForTheBulletinEndsTheRunLeavingItAsItWas) {
  const std::string lastRun = "last run's bulletin\r\n";
  WriteHostFile(kBulletin, lastRun);
  const HeldLock holder(kBulletin);
  const struct {
    int signalNumber;
    const char* name;
  } cases[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
               {SIGUSR1, "SIGUSR1"}, {SIGALRM, "SIGALRM"}, {SIGRTMIN, "SIGRTMIN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run =
        Run("wendrop.cfg", {.signalNumber = c.signalNumber, .signalFile = kBulletin});
    EXPECT_EQ(128 + c.signalNumber, run.exitStatus);
    EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:\n", run.output);
    // The bulletin is not open yet: the line names the signal alone.
    EXPECT_EQ(std::string("wendrop: stopped by ") + c.name + "\n", run.error);
    EXPECT_EQ(lastRun, ReadHostFile(kBulletin));
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
}

// A stop already sent as the program starts, held back by whoever started it, ends the run
// before it does anything else: nothing on the screen or standard output, no file touched, and
// the stop's line.
TEST_F(ProgramTest, AStopAtTheVeryStartEndsTheRunWithItsLine) {
  const struct {
    const char* argument;
    int signalNumber;
    const char* name;
  } cases[] = {
      {"wendrop.cfg", SIGTERM, "SIGTERM"},
      {"--version", SIGINT, "SIGINT"},
      {"--help", SIGHUP, "SIGHUP"},
      {"absent.cfg", SIGUSR1, "SIGUSR1"},
  };
  const std::string board = TreeListing(".");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const ProgramRun run = Run(c.argument, {.pendingSignal = c.signalNumber});
    EXPECT_EQ(128 + c.signalNumber, run.exitStatus);
    EXPECT_EQ("", run.output);
    EXPECT_EQ(std::string("wendrop: stopped by ") + c.name + "\n", run.error);
    EXPECT_EQ(board, TreeListing("."));
  }
}

// Started with standard error closed, a run that writes the error log (here for a missing
// TEXT) and waits for another run's lock on it is stopped: the null device keeps standard
// error's number, so the error log is not standard error, and its history stays byte for byte.
TEST_F(ProgramTest, AStopWithStandardErrorClosedLeavesTheErrorLogsHistory) {
  WriteHostFile("setup.cfg", "OSTREL=C:\\OSTREL\r\n");
  const std::string history = kHeading + kEntryStart + "Error 53 at address 600 \r\n";
  WriteHostFile("WENDROP.ERR", history);
  const HeldLock holder("WENDROP.ERR");
  const ProgramRun run = Run(
      "setup.cfg", {.closedStreams = {2}, .signalNumber = SIGTERM, .signalFile = "WENDROP.ERR"});
  EXPECT_EQ(128 + SIGTERM, run.exitStatus);
  EXPECT_EQ(std::vector<std::string>{"/dev/null"}, run.closedStreamsAtSignal);
  EXPECT_EQ(history, ReadHostFile("WENDROP.ERR"));
}

// A signal while the screen is drawn live on a terminal, here while the run waits for the held
// bulletin with its colours in force and its cursor hidden: the terminal gets its colours and
// its cursor back, on the line below the screen, where the shell goes on.
TEST_F(ProgramTest, ASignalOnATerminalPutsTheTerminalBack) {
  WriteHostFile(kBulletin, "");
  const HeldLock holder(kBulletin);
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
    const ProgramRun run =
        Run("wendrop.cfg", {.environment = {std::string("NO_COLOR=") + c.noColor},
                            .outputOnTerminal = true,
                            .signalNumber = c.signalNumber,
                            .signalFile = kBulletin});
    EXPECT_EQ(128 + c.signalNumber, run.exitStatus);
    const std::string start = c.start;
    const std::string end = c.end;
    ASSERT_GT(run.output.size(), start.size() + end.size());
    EXPECT_EQ(start, run.output.substr(0, start.size()));
    EXPECT_EQ(end, run.output.substr(run.output.size() - end.size()));
    EXPECT_EQ(*c.noColor == '\0', run.output.find("\x1b[0;") != std::string::npos);
    EXPECT_EQ(0u, run.error.find("wendrop: stopped by SIG")) << run.error;
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
}

// On one processor the pass reads the log line by line (a stop amid a pass in parts:
// LargeLogProgramTest). The signal comes once the bulletin holds a mebibyte of rows, whatever
// the pass's speed, and the rows of half a million calls are still to come: the run ends with
// the stop's line naming the bulletin, which holds the header and whole rows.
TEST_F(ProgramTest, ASignalDuringThePassNamesTheBulletinItLeaves) {
  std::string log;
  for (int line = 0; line < 500000; ++line) {
    log += "Caller N" + std::to_string(line) +
           " logged in on 12-22-26 09:41 with 2400 baud to node 1\r\n";
  }
  WriteHostFile(kCallersLog, log);
  ASSERT_EQ(0, Run("wendrop.cfg", {.processors = 1}).exitStatus);
  const std::string full = ReadHostFile(kBulletin);
  std::filesystem::remove(kBulletin);
  const ProgramRun run = Run("wendrop.cfg", {.processors = 1,
                                             .signalNumber = SIGTERM,
                                             .signalFile = kBulletin,
                                             .signalAtSize = 1024 * 1024});
  EXPECT_EQ(128 + SIGTERM, run.exitStatus);
  EXPECT_EQ(0u, run.output.find(BannerRows() + std::string(25, ' ') + "Processing Caller Log:"));
  EXPECT_EQ("wendrop: stopped by SIGTERM; the bulletin " + Root() +
                "/c/ostrel/display/CALLERS.BBS holds the rows written so far\n",
            run.error);
  const std::string bulletin = ReadHostFile(kBulletin);
  EXPECT_LE(1024u * 1024u, bulletin.size());
  EXPECT_LT(bulletin.size(), full.size() / 2);
  EXPECT_TRUE(full.compare(0, bulletin.size(), bulletin) == 0);
  EXPECT_EQ("\r\n", bulletin.substr(bulletin.size() - 2));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

}  // namespace wendrop::driver
