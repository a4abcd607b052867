#include "driver/parallel_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "driver/parallel_pass_test_support.h"
#include "file_numbers.h"
#include "platform/text_file_table.h"

namespace wendrop::driver {

using ParallelPassTest = TempDirTest;

namespace {

// The pass on a callers log whose reads give `log` and are then refused.
PassEnd RunPassOnRefusingLog(const std::string& log, int workers, std::size_t readSize) {
  WriteHostFile("callers.log", "");
  const platform::TextFile callersLog = platform::OpenFile("callers.log", platform::FileMode::Read);
  const RefusingReads refusing(platform::FileTable()[callersLog.number].handle, log);
  return RunPassOnOpenLog(callersLog, {}, workers, readSize);
}

// Whether the thread blocks the stops a test sends.
bool BlocksStops(const ThreadSignals& thread) {
  for (const int stop : {SIGHUP, SIGINT, SIGTERM}) {
    if ((thread.blocked & (std::uint64_t{1} << (stop - 1))) == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The pass's threads start with every stop held back and keep it so, so that a stop is handled
// on the run's own thread alone, whose stops the pass gives back. The log comes through a pipe
// only once every thread of the pass is there and looked at.
TEST_F(ParallelPassTest, ThreadsOfThePassBlockEveryStop) {
  std::string log;
  while (log.size() < 3 * platform::kReadBlockSize) {
    log += "*\r\nAnn logged in on 12-22-26 08:15 with 2400 baud to node 1\r\n";
  }
  const PassEnd lineByLine = RunPass(log, {}, 0, platform::kReadBlockSize);
  const auto runsThePass = [] {
    const std::vector<ThreadSignals> threads = ThreadsOfThisProcess();
    const auto first = std::find_if(threads.begin(), threads.end(),
                                    [](const ThreadSignals& thread) { return thread.first; });
    return first != threads.end() ? *first : ThreadSignals{};
  };
  ASSERT_FALSE(BlocksStops(runsThePass()));
  WriteHostFile("callers.log", "");
  const platform::TextFile callersLog = platform::OpenFile("callers.log", platform::FileMode::Read);
  FedReads fed(platform::FileTable()[callersLog.number].handle);
  constexpr int kWorkers = 3;
  std::vector<ThreadSignals> started;  // the threads of the pass, with the reader
  std::atomic<bool> lookedAtFirst{false};
  std::thread feeder([&] {
    const std::vector<ThreadSignals> before = ThreadsOfThisProcess();
    lookedAtFirst = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started.size() < kWorkers + 1 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      started.clear();
      for (const ThreadSignals& thread : ThreadsOfThisProcess()) {
        if (std::none_of(before.begin(), before.end(),
                         [&](const ThreadSignals& old) { return old.id == thread.id; })) {
          started.push_back(thread);
        }
      }
    }
    fed.Feed(log);
    fed.End();
  });
  while (!lookedAtFirst) {
    std::this_thread::yield();
  }
  const PassEnd inParts = RunPassOnOpenLog(callersLog, {}, kWorkers, platform::kReadBlockSize);
  feeder.join();
  ExpectSameEnd(lineByLine, inParts);
  ASSERT_EQ(static_cast<std::size_t>(kWorkers + 1), started.size());
  for (const ThreadSignals& thread : started) {
    EXPECT_TRUE(BlocksStops(thread)) << "thread " << thread.id;
  }
  EXPECT_FALSE(BlocksStops(runsThePass()));
}

// A read the host refuses ends the pass with its fault where the pass line by line meets it:
// a line whose end, or the LF after its CR, the refusal keeps from being read is not counted.
TEST_F(ParallelPassTest, AReadRefusedMidwayEndsThePassWhereOnePassEnds) {
  std::string rows;
  while (rows.size() < 3 * platform::kReadBlockSize) {
    rows += "*\r\nAnn logged in on 12-22-26 08:15 with 2400 baud to node 1\r\n  Read 1\r\n";
  }
  const struct {
    const char* name;
    std::string log;
  } cases[] = {
      {"inside a line", rows + "Ann logged"},
      {"after a CR", rows + "*\r"},
      {"after a CR LF", rows + "*\r\n"},
      {"at once", ""},
  };
  for (const auto& c : cases) {
    const PassEnd lineByLine = RunPassOnRefusingLog(c.log, 0, platform::kReadBlockSize);
    EXPECT_EQ(kFaultDeviceIoError, lineByLine.fault.faultNumber) << c.name;
    for (const std::size_t readSize : {std::size_t{4096}, platform::kReadBlockSize}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readSize));
      ExpectSameEnd(lineByLine, RunPassOnRefusingLog(c.log, 3, readSize));
    }
  }
}

}  // namespace wendrop::driver
