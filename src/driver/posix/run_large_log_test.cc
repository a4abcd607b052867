// End-to-end on a log large enough to be read in parts: each run must end as the run pinned to
// one processor, which reads the log line by line, whatever ends it.

#include <csignal>
#include <filesystem>
#include <string>

#include "driver/parallel_pass.h"
#include "platform/processors.h"
#include "test_support.h"

namespace wendrop::driver {

namespace {

constexpr char kBulletin[] = "c/ostrel/display/CALLERS.BBS";
constexpr char kCallersLog[] = "c/ostrel/mwork/callers.log";
constexpr std::size_t kLargeLogSize = 3 * kSmallestLogInParts / 2;

// The bulletin after its title line, which carries the day's date, and the error log's one entry
// after its stamp.
std::string BulletinAfterItsTitle(const std::string& bulletin) {
  const std::size_t at = bulletin.find("\r\n@X0F");
  return at == std::string::npos ? bulletin : bulletin.substr(at);
}

std::string EntryAfterItsStamp(const std::string& log) {
  const std::size_t at = log.rfind("    Error ");
  return at == std::string::npos ? log : log.substr(at);
}

class LargeLogProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (platform::ProcessorCount() < 2) {
      GTEST_SKIP() << "one processor: every run reads the log line by line";
    }
    const std::filesystem::path examples = std::filesystem::path(WENDROP_SOURCE_DIR) / "examples";
    std::filesystem::copy(examples / "c", "c", std::filesystem::copy_options::recursive);
    std::filesystem::copy(examples / "wendrop.cfg", "wendrop.cfg");
    const std::string day = ReadHostFile(kCallersLog);
    std::string log;
    while (log.size() < kLargeLogSize) {
      log += day;
    }
    WriteHostFile(kCallersLog, log);
  }

  std::vector<std::string> Environment() const { return {"WENDROP_DRIVE_C=" + Root() + "/c"}; }

  // What a run left: its status, screen and line on standard error, the bulletin and the error
  // log, stamps left out.
  std::string Ending(const ProgramRun& run) const {
    std::string ending = "status " + std::to_string(run.exitStatus) + "\n" + run.output;
    ending += "\nstandard error:\n" + run.error;
    ending += "\nbulletin:\n" + BulletinAfterItsTitle(ReadHostFile(kBulletin));
    if (HostFileExists("WENDROP.ERR")) {
      ending += "\nerror log:\n" + EntryAfterItsStamp(ReadHostFile("WENDROP.ERR"));
      std::filesystem::remove("WENDROP.ERR");
    }
    std::filesystem::remove(kBulletin);
    return ending;
  }

  std::string RunInParts(long fileSizeLimit = 0) {
    return Ending(RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, Environment(), fileSizeLimit));
  }

  std::string RunOnOneProcessor(long fileSizeLimit = 0) {
    HostConditions conditions;
    conditions.fileSizeLimit = fileSizeLimit;
    conditions.processors = 1;
    return Ending(RunProgramUnder(conditions, WENDROP_BINARY, {"wendrop.cfg"}, Environment()));
  }
};

}  // namespace

TEST_F(LargeLogProgramTest, TheBulletinAndScreenAreThoseOfTheRunOnOneProcessor) {
  const std::string inParts = RunInParts();
  EXPECT_EQ(0u, inParts.find("status 0\n"));
  EXPECT_TRUE(inParts == RunOnOneProcessor());
}

// The disk fills in the first rows, at a hand-over's edge or past one, in the middle of a
// row: the same bytes stay, and the error log names the same fault at the same place.
TEST_F(LargeLogProgramTest, AFullDiskEndsTheRunAsOnOneProcessor) {
  for (const long limit : {700L, 262144L * 2, 262144L * 2 + 1, 650001L}) {
    SCOPED_TRACE(limit);
    const std::string inParts = RunInParts(limit);
    EXPECT_NE(std::string::npos, inParts.find("Error 61 at address"));
    const std::string onOne = RunOnOneProcessor(limit);
    EXPECT_TRUE(inParts == onOne) << inParts.substr(0, 2000) << "\n---\n" << onOne.substr(0, 2000);
  }
}

// A line over the text limit late in the log: the rows before it are written, the count stops
// before it, and the fault is logged only then.
TEST_F(LargeLogProgramTest, ALineOverTheTextLimitEndsTheRunAsOnOneProcessor) {
  std::string log = ReadHostFile(kCallersLog);
  log.insert(log.rfind("\r\n", log.size() - 5000) + 2, std::string(40000, 'x') + "\r\n");
  WriteHostFile(kCallersLog, log);
  const std::string inParts = RunInParts();
  EXPECT_NE(std::string::npos, inParts.find("Error 15 at address"));
  EXPECT_TRUE(inParts == RunOnOneProcessor()) << inParts.substr(0, 2000);
}

// Stopped while it writes, a run leaves whole rows and shows the count that goes with them: every
// line is a listed call, so the rows are the lines counted, or one fewer when the last row
// counted was still being written.
TEST_F(LargeLogProgramTest, AStopMidwayLeavesTheRowsOfTheLinesCounted) {
  std::string log;
  for (int line = 0; line < 20000; ++line) {
    log += "Caller N" + std::to_string(line) +
           " logged in on 12-22-26 09:41 with 2400 baud to node 1\r\n";
  }
  WriteHostFile(kCallersLog, log);
  ASSERT_EQ(0, RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, Environment()).exitStatus);
  const std::string full = ReadHostFile(kBulletin);
  const std::string rowStart = "\r\n @X0F  0   Caller N";
  for (const std::uintmax_t size : {300000u, 900000u}) {
    SCOPED_TRACE(size);
    std::filesystem::remove(kBulletin);
    const ProgramRun run = RunProgramUntilFileGrows(WENDROP_BINARY, {"wendrop.cfg"}, Environment(),
                                                    kBulletin, size, SIGTERM);
    const std::string bulletin = ReadHostFile(kBulletin);
    if (run.exitStatus == 0 || bulletin == full) {
      continue;  // the pass had ended first
    }
    EXPECT_EQ(128 + SIGTERM, run.exitStatus);
    ASSERT_LE(size, bulletin.size());
    EXPECT_TRUE(full.compare(0, bulletin.size(), bulletin) == 0);
    EXPECT_EQ("\r\n", bulletin.substr(bulletin.size() - 2));
    int rows = 0;
    for (std::size_t at = bulletin.find(rowStart); at != std::string::npos;
         at = bulletin.find(rowStart, at + 1)) {
      ++rows;
    }
    const std::string counted = "Processing Caller Log:";
    const std::size_t countAt = run.output.find(counted);
    ASSERT_NE(std::string::npos, countAt) << run.output;
    std::string count = run.output.substr(countAt + counted.size(), 7);
    count = count.substr(count.find_first_not_of(" %"));
    const auto behind = static_cast<std::uint16_t>(std::stoi(count) - rows);  // 16-bit count
    EXPECT_TRUE(behind == 0 || behind == 1) << rows << " rows, count " << count;
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
}

}  // namespace wendrop::driver
