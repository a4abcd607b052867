// End-to-end: runs of the built program at once, on one board, taking turns on its files.

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/posix/run_test_support.h"
#include "driver/run.h"

namespace wendrop::driver {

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

// Another run holds the bulletin for longer than this one waits: the run ends in fault 70 with
// the bulletin as the other run has it.
TEST_F(ProgramTest, ABulletinHeldTooLongIsFault70AndStaysAsItWas) {
  const std::string otherRuns = "the other run's bulletin\r\n";
  WriteHostFile(kBulletin, otherRuns);
  const HeldLock holder(kBulletin);
  const ProgramRun run = RunWithShortLockWait();
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(FaultScreen(""), run.output);
  ExpectFaultEntry(70);
  EXPECT_EQ("wendrop: bulletin " + Root() +
                "/c/ostrel/display/CALLERS.BBS: another run has held it locked for 60 seconds "
                "(fault 70)\n",
            run.error);
  EXPECT_EQ(otherRuns, ReadHostFile(kBulletin));
}

}  // namespace wendrop::driver
