// End-to-end on a log large enough to be read in parts: each run must end as the run pinned to
// one processor, which reads the log line by line, whatever ends it.

#include <csignal>
#include <filesystem>
#include <string>

#include "driver/parallel_pass.h"
#include "host/processors.h"
#include "platform/fault_locations.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace wendrop::driver {

namespace {

constexpr char kBulletin[] = "c/ostrel/display/CALLERS.BBS";
constexpr char kCallersLog[] = "c/ostrel/mwork/callers.log";
constexpr std::size_t kLargeLogSize = 3 * kSmallestLogInParts / 2;

// Under AddressSanitizer or ThreadSanitizer, which reserve terabytes of address space, no limit
// on it can be set; and AddressSanitizer's leak check starts a thread of its own as a program
// ends, which a process limit refuses.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kUnderThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// `log` with a line of `length` bytes and its CR LF put in at `at`, which is a line's start.
std::string WithLineAt(const std::string& log, std::size_t at, std::size_t length) {
  return log.substr(0, at) + std::string(length, 'x') + "\r\n" + log.substr(at);
}

// The start of the line after the line end found at `end`.
std::size_t AfterLineEnd(const std::string& log, std::size_t end) {
  return end + (log.compare(end, 2, "\r\n") == 0 ? 2 : 1);
}

// The start of the first line after `at`, and of the last line that starts at or before it.
std::size_t LineStartFrom(const std::string& log, std::size_t at) {
  return AfterLineEnd(log, log.find_first_of("\r\n", at));
}

std::size_t LineStartBefore(const std::string& log, std::size_t at) {
  return AfterLineEnd(log, log.find_last_of("\r\n", at - 2));
}

// `log`, whose lines all end, with each line end (CR LF, CR or LF) made `lineEnd`.
std::string WithLineEnds(const std::string& log, const std::string& lineEnd) {
  std::string changed;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find_first_of("\r\n", at);
    changed += log.substr(at, end - at) + lineEnd;
    at = AfterLineEnd(log, end);
  }
  return changed;
}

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
    if (host::ProcessorCount() < 2) {
      GTEST_SKIP() << "one processor: every run reads the log line by line";
    }
    CopyExampleBoard();
    // Runs of days, each run's lines ended in one way, longer than a read: every part is cut
    // after every kind of line end, and some of them only after one kind.
    const std::string day = ReadHostFile(kCallersLog);
    const std::string days[] = {day, WithLineEnds(day, "\n"), WithLineEnds(day, "\r"),
                                WithLineEnds(day, "\n\n"), WithLineEnds(day, "\r\n\n")};
    std::string log;
    for (std::size_t i = 0; log.size() < kLargeLogSize; ++i) {
      log += days[i / 300 % std::size(days)];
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

  // What a run under `conditions` left, drive C the board's.
  std::string RunUnder(ProgramConditions conditions) {
    conditions.environment = Environment();
    return Ending(RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, conditions));
  }

  std::string RunInParts(long fileSizeLimit = 0) {
    return RunUnder({.fileSizeLimit = fileSizeLimit});
  }

  std::string RunOnOneProcessor(long fileSizeLimit = 0) {
    return RunUnder({.fileSizeLimit = fileSizeLimit, .processors = 1});
  }
};

// The same runs on a host short of threads or memory, kept apart from the hand-over tests that
// CI repeats round after round under the sanitizers, where no address-space limit can be set.
using ShortHostProgramTest = LargeLogProgramTest;

}  // namespace

// The log's lines ended their own ways give the run of the same lines ended in CR LF, too.
TEST_F(LargeLogProgramTest, TheBulletinAndScreenAreThoseOfTheRunOnOneProcessor) {
  const std::string inParts = RunInParts();
  EXPECT_EQ(0u, inParts.find("status 0\n"));
  EXPECT_TRUE(inParts == RunOnOneProcessor());
  WriteHostFile(kCallersLog, WithLineEnds(ReadHostFile(kCallersLog), "\r\n"));
  EXPECT_TRUE(inParts == RunInParts());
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

// The disk fills at the last hand-over, as the files are closed once the footer is written, in
// the last rows or in the footer: the closing's fault 61 is logged and told about the bulletin,
// which keeps what fit.
TEST_F(LargeLogProgramTest, AFullDiskAtTheClosingHandOverEndsTheRunAsOnOneProcessor) {
  ASSERT_EQ(0,
            RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, {.environment = Environment()}).exitStatus);
  const auto size = static_cast<long>(ReadHostFile(kBulletin).size());
  const std::string atClosing =
      "Error 61 at address " + std::to_string(platform::kLocationCloseAllRefused) + " ";
  const std::string line =
      "wendrop: bulletin " + Root() + "/" + kBulletin + ": File too large (fault 61)\n";
  for (const long limit : {size - 1, size - 2000}) {
    SCOPED_TRACE(limit);
    const std::string inParts = RunInParts(limit);
    EXPECT_EQ(0u, inParts.find("status 2\n"));
    EXPECT_NE(std::string::npos, inParts.find(atClosing)) << inParts.substr(0, 2000);
    EXPECT_NE(std::string::npos, inParts.find("standard error:\n" + line));
    const std::string onOne = RunOnOneProcessor(limit);
    EXPECT_TRUE(inParts == onOne) << inParts.substr(0, 2000) << "\n---\n" << onOne.substr(0, 2000);
  }
}

// A line over the text limit, late in the log or in its middle, inside one read (so that a
// worker finds it, with parts before and after it): the rows before it are written, the count
// stops before it, and the fault is logged only then. A line at the limit is read, also when its
// CR is the last byte of a read.
TEST_F(LargeLogProgramTest, LinesAtAndOverTheTextLimitEndTheRunAsOnOneProcessor) {
  const std::string log = ReadHostFile(kCallersLog);
  constexpr std::size_t kBlock = platform::kReadBlockSize;
  constexpr std::size_t kLimit = platform::kMaxTextLength;
  const std::size_t middle = LineStartFrom(log, 12 * kBlock + 1000);
  ASSERT_EQ(middle / kBlock, (middle + 40002) / kBlock);  // inside one read
  // A filler line up to where the line at the limit starts, so that its CR ends a read.
  const std::size_t crLast = 13 * kBlock - 1 - kLimit;
  const std::size_t fillerAt = LineStartBefore(log, crLast - 100);
  const std::string withFiller = log.substr(0, fillerAt) + std::string(crLast - fillerAt - 2, '*') +
                                 "\r\n" + log.substr(fillerAt);
  const struct {
    const char* name;
    std::string log;
    int faultNumber;
  } cases[] = {
      {"over the limit, late", WithLineAt(log, LineStartBefore(log, log.size() - 5000), 40000), 15},
      {"over the limit, in the middle", WithLineAt(log, middle, 40000), 15},
      {"at the limit, in the middle", WithLineAt(log, middle, kLimit), 0},
      {"at the limit, its CR the last byte of a read", WithLineAt(withFiller, crLast, kLimit), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile(kCallersLog, c.log);
    const std::string inParts = RunInParts();
    EXPECT_EQ(c.faultNumber == 0, inParts.find("status 0\n") == 0) << inParts.substr(0, 2000);
    if (c.faultNumber != 0) {
      EXPECT_NE(std::string::npos,
                inParts.find("Error " + std::to_string(c.faultNumber) + " at address"));
    }
    const std::string onOne = RunOnOneProcessor();
    EXPECT_TRUE(inParts == onOne) << inParts.substr(0, 2000) << "\n---\n" << onOne.substr(0, 2000);
  }
}

// A host short of threads (the account's limit of processes, which holds for every account but
// root's, so the runs are the board account's) or of memory (an address-space limit): whatever
// the pass in parts cannot have of its threads, its parts' memory or the memory of a part's
// rows, the run ends as on one processor, and that is a normal end. On the development machine
// the address-space limits leave no memory for the parts (9 MiB), threads for some of the
// workers (24 and 48 MiB), and every thread but memory for the rows of some parts (84 and 148
// MiB).
TEST_F(ShortHostProgramTest, AHostShortOfThreadsOrMemoryEndsTheRunAsOnOneProcessor) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer needs more address space and threads than the limits leave";
  }
  if (RunsAsAdministrator()) {
    GiveToAccount(Root(), kBoardAccount);
  }
  const struct {
    long processLimit;
    long addressSpaceMiB;
  } limits[] = {{1, 0}, {3, 0}, {6, 0}, {0, 9}, {0, 24}, {0, 48}, {0, 84}, {0, 148}};
  for (const auto& limit : limits) {
    if (limit.addressSpaceMiB > 0 && kUnderThreadSanitizer) {
      continue;
    }
    SCOPED_TRACE("process limit " + std::to_string(limit.processLimit) + ", address space " +
                 std::to_string(limit.addressSpaceMiB) + " MiB");
    const ProgramConditions shortHost{.addressSpaceLimit = limit.addressSpaceMiB * 1024 * 1024,
                                      .processLimit = limit.processLimit,
                                      .asBoardAccount = true};
    ProgramConditions onOneProcessor = shortHost;
    onOneProcessor.processors = 1;
    const std::string onOne = RunUnder(onOneProcessor);
    EXPECT_EQ(0u, onOne.find("status 0\n")) << onOne.substr(0, 2000);
    const std::string inParts = RunUnder(shortHost);
    EXPECT_TRUE(inParts == onOne) << inParts.substr(0, 2000) << "\n---\n" << onOne.substr(0, 2000);
  }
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
  ASSERT_EQ(0,
            RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, {.environment = Environment()}).exitStatus);
  const std::string full = ReadHostFile(kBulletin);
  const std::string rowStart = "\r\n @X0F  0   Caller N";
  for (const std::uintmax_t size : {300000u, 900000u}) {
    SCOPED_TRACE(size);
    std::filesystem::remove(kBulletin);
    const ProgramRun run = RunProgram(WENDROP_BINARY, {"wendrop.cfg"},
                                      {.environment = Environment(),
                                       .signalNumber = SIGTERM,
                                       .signalFile = kBulletin,
                                       .signalAtSize = size});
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
