// End-to-end: the host as it can refuse a run: a standard output that takes no text, its own
// refusals, a read-only mount, memory running out and standard streams closed at the start.

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "driver/posix/run_test_support.h"

namespace wendrop::driver {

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
      // Each name in its host spelling already, so that each part is found as it stands. Of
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
