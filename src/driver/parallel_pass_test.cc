#include "driver/parallel_pass.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "driver/callers_pass.h"
#include "driver/parallel_pass_test_support.h"
#include "platform/console.h"
#include "platform/interrupts.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace wendrop::driver {

using ParallelPassTest = TempDirTest;

namespace {

// A log of `lines` lines of every kind, ended in CR LF, CR, LF, LF LF or not at all, with blank
// and long lines among them, and now and then a Ctrl-Z with more behind it.
std::string RandomLog(std::uint32_t seed, int lines) {
  std::mt19937 random(seed);
  const auto pick = [&random](std::size_t count) { return random() % count; };
  const char* const names[] = {"Jane Doe", "Test User", "ann", "Bo:b Smith", "Wren", "jane  Doe"};
  const char* const speeds[] = {"14400E", "0", "2400", "38400E", "115200", "x"};
  const char* const nodes[] = {"1", "12", "1.2", "-3", "99999"};
  std::string log;
  for (int i = 0; i < lines; ++i) {
    switch (pick(10)) {
      case 0:
      case 1:
        log += pick(2) == 0 ? "*" : "**** 12-22-26 08:10  Node 4: incoming call";
        break;
      case 2:
      case 3:
      case 4:
        log += std::string(names[pick(6)]) +
               " logged in on 12-22-26 08:" + std::to_string(10 + pick(50)) + " with " +
               speeds[pick(6)] + " baud to node " + nodes[pick(5)];
        break;
      case 5:
        log += pick(2) == 0 ? "paged on node 1" : "Jane Doe logged in on 12-22-26 with 2400";
        break;
      case 6:
        log += pick(3) == 0 ? "" : "  Read 14 messages in Main Board";
        break;
      case 7:
        log += std::string(100 + pick(3000), 'x') + (pick(2) == 0 ? " on " : "");
        break;
      case 8:
        log += "Ann logged in on\n12-22-26 08:15 with 2400 baud to node 1\n";
        break;
      default:
        log += "Ann logged in on 12-22-26 08:15 with 2400 baud to node " + std::to_string(i);
        break;
    }
    const char* const ends[] = {"\r", "\r\r\n", "\n", "\n\n", "\r\n", "\r\n", "\r\n", "\r\n"};
    log += ends[pick(8)];
  }
  switch (pick(4)) {
    case 0:
      while (!log.empty() && (log.back() == '\r' || log.back() == '\n')) {
        log.pop_back();  // the last line unended
      }
      break;
    case 1:
      log += "\x1a*\r\nWren logged in on 12-22-26 08:15 with 2400 baud to node 1\r\n";
      break;
    default:
      break;
  }
  return log;
}

std::vector<std::string> LinesOf(PartSlot& slot) {
  std::vector<std::string> lines;
  for (std::string_view line; platform::NextLineOfPart(slot.part, line);) {
    lines.emplace_back(line);
  }
  return lines;
}

// The reader started and the ring stopped as the pass does it, with stops held.
bool StartReadingAsThePassDoes(PartRing& ring) {
  const platform::StopsHeld held;
  return StartReading(ring);
}

void StopAsThePassDoes(PartRing& ring) {
  const platform::StopsHeld held;
  StopRing(ring);
}

// The reads the parts are cut from: a few bytes, so that parts end at every kind of byte (a CR,
// between CR and LF, inside a line), and up to the block that a run reads.
constexpr std::size_t kReadSizes[] = {3, 7, 64, 4096, platform::kReadBlockSize};

}  // namespace

TEST_F(ParallelPassTest, RandomLogsGiveTheBulletinAndScreenOfTheLineByLinePass) {
  setup::SetupConfig config;
  config.exclude = "TEST USER";
  config.local = "NO";
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    // Its lines ended in every way, and in LFs alone, as a tool of the host's would leave them.
    const std::string mixed = RandomLog(seed, 300);
    std::string lineFeeds = mixed;
    std::erase(lineFeeds, '\r');
    const std::string* const logs[] = {&mixed, &lineFeeds};
    for (const std::string* log : logs) {
      const PassEnd lineByLine = RunPass(*log, config, 0, platform::kReadBlockSize);
      for (const std::size_t readSize : kReadSizes) {
        for (const int workers : {1, 3}) {
          SCOPED_TRACE("seed " + std::to_string(seed) + (log == &mixed ? "" : ", LFs alone") +
                       ", reads of " + std::to_string(readSize) + ", " + std::to_string(workers) +
                       " workers");
          ExpectSameEnd(lineByLine, RunPass(*log, config, workers, readSize));
        }
      }
    }
  }
}

// The call number wraps inside a part, and so does the line count, whose wider forms leave
// their last cells on the screen.
TEST_F(ParallelPassTest, CountersWrapInsidePartsAsInOnePass) {
  std::string log;
  for (int i = 0; i < 32766; ++i) {
    log += "*\r\n";
  }
  for (int i = 0; i < 37000; ++i) {
    log += i % 3 == 0 ? "Ann logged in on 12-22-26 08:15 with 2400 baud to node 1\r\n" : "*\r\n";
  }
  const PassEnd lineByLine = RunPass(log, {}, 0, platform::kReadBlockSize);
  ASSERT_EQ(static_cast<std::int16_t>(32766 + 24666), lineByLine.callNumber);  // every opener
  for (const std::size_t readSize : {std::size_t{4096}, std::size_t{65536}}) {
    SCOPED_TRACE(readSize);
    ExpectSameEnd(lineByLine, RunPass(log, {}, 3, readSize));
  }
}

// A line past the text limit ends the pass with fault 15 once the lines before it are written,
// wherever the parts are cut; a line at the limit is read.
TEST_F(ParallelPassTest, ALineOverTheTextLimitEndsThePassWhereOnePassEnds) {
  const std::string before = RandomLog(8, 60);
  ASSERT_EQ(std::string::npos, before.find('\x1a'));  // the lines after it are read
  const std::string atLimit(platform::kMaxTextLength, 'x');
  const std::string overLimit(platform::kMaxTextLength + 1, 'x');
  const std::string rows = "Ann logged in on 12-22-26 08:15 with 2400 baud to node 1\r\n*\r\n";
  const struct {
    const char* name;
    std::string log;
  } cases[] = {
      {"over the limit, ended", before + "\r\n" + overLimit + "\r\n" + rows},
      {"over the limit, unended", before + "\r\n" + rows + overLimit},
      {"over the limit, ended by a Ctrl-Z", before + "\r\n" + overLimit + "\x1a" + rows},
      {"over the limit, its CR last", before + "\r\n" + overLimit + "\r"},
      {"over the limit, ended by a LF", before + "\n" + overLimit + "\n" + rows},
      {"at the limit", before + "\r\n" + atLimit + "\r\n" + rows + atLimit + "\r" + atLimit},
      {"at the limit, ended by LFs", before + "\n" + atLimit + "\n\n" + rows + atLimit + "\n"},
  };
  for (const auto& c : cases) {
    const PassEnd lineByLine = RunPass(c.log, {}, 0, platform::kReadBlockSize);
    for (const std::size_t readSize :
         {std::size_t{7}, std::size_t{4096}, std::size_t{40000}, std::size_t{65536}}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readSize));
      ExpectSameEnd(lineByLine, RunPass(c.log, {}, 2, readSize));
    }
  }
}

// A worker that has no memory for a part's rows leaves the part to the hand-over, which takes its
// lines as the pass line by line does: the same bytes, screen and fault whichever parts run
// short, every one or those with the most rows.
TEST_F(ParallelPassTest, RowsAWorkerHasNoMemoryForComeFromTheHandOver) {
  setup::SetupConfig config;
  config.exclude = "TEST USER";
  const std::string overLimit(platform::kMaxTextLength + 1, 'x');
  const std::string before = RandomLog(5, 200);
  ASSERT_EQ(std::string::npos, before.find('\x1a'));  // the lines after it are read
  const struct {
    const char* name;
    std::string log;
  } cases[] = {
      {"every kind of line", RandomLog(3, 400)},
      {"a line over the limit", before + "\r\n" + overLimit + "\r\n" + RandomLog(6, 50)},
  };
  for (const auto& c : cases) {
    const PassEnd lineByLine = RunPass(c.log, config, 0, platform::kReadBlockSize);
    for (const std::size_t outputLimit : {std::size_t{0}, std::size_t{1500}}) {
      for (const std::size_t readSize : {std::size_t{4096}, std::size_t{65536}}) {
        SCOPED_TRACE(std::string(c.name) + ", outputs of at most " + std::to_string(outputLimit) +
                     " bytes, reads of " + std::to_string(readSize));
        platform::SetPartOutputLimit(outputLimit);
        const PassEnd inParts = RunPass(c.log, config, 3, readSize);
        platform::SetPartOutputLimit(SIZE_MAX);
        ExpectSameEnd(lineByLine, inParts);
      }
    }
  }
}

TEST_F(ParallelPassTest, EmptyAndShortLogs) {
  for (const char* log : {"", "\x1a", "\x1a*\r\n", "\r\n", "\r", "\n", "\n\n", "*", "*\r\n\n",
                          "\n\r\n\r", "*\n*\r"}) {
    SCOPED_TRACE(log);
    const PassEnd lineByLine = RunPass(log, {}, 0, platform::kReadBlockSize);
    for (const std::size_t readSize : {std::size_t{1}, std::size_t{4096}}) {
      ExpectSameEnd(lineByLine, RunPass(log, {}, 2, readSize));
    }
  }
}

// A log the host is still writing: its last line's CR came first, its LF with the next line. In
// a ring of one part the reader waits for the part to come back, and reads on after that.
TEST_F(ParallelPassTest, LineFeedArrivingAfterItsCarriageReturnIsDropped) {
  WriteHostFile("log.txt", "first\r");
  const platform::TextFile log = platform::OpenFile("log.txt", platform::FileMode::Read);
  PartRing ring;
  ASSERT_TRUE(MakeRing(log, ring, 1));
  ASSERT_TRUE(StartReadingAsThePassDoes(ring));
  PartSlot* part = TakePartToWork(ring);
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(std::vector<std::string>{"first"}, LinesOf(*part));
  std::ofstream("log.txt", std::ios::binary | std::ios::app) << "\nsecond\r\n\nthird";
  FinishPartWork(ring, *part);
  ASSERT_EQ(part, TakeWorkedPart(ring));
  ReleasePart(ring, *part);
  std::vector<std::string> lines;
  while ((part = TakePartToWork(ring)) != nullptr) {
    for (const std::string& line : LinesOf(*part)) {
      lines.push_back(line);
    }
    FinishPartWork(ring, *part);
    ASSERT_EQ(part, TakeWorkedPart(ring));
    ReleasePart(ring, *part);
  }
  EXPECT_EQ((std::vector<std::string>{"second", "", "third"}), lines);
  EXPECT_EQ(nullptr, TakeWorkedPart(ring));
  StopAsThePassDoes(ring);
}

// Whatever the ring's size and the workers' number, every line is read once and the parts come
// back in order: none of the threads waits for another that waits for it.
TEST_F(ParallelPassTest, EveryRingSizeGivesEveryLineInOrder) {
  std::string log;
  std::vector<std::string> expected;
  for (int line = 0; line < 6000; ++line) {
    expected.push_back(std::string(static_cast<std::size_t>(line % 23), 'x') +
                       std::to_string(line));
    const char* const ends[] = {"\r", "\r\n", "\n", "\r\n", "\n\n"};
    log += expected.back() + ends[line % 5];
    if (line % 5 == 4) {
      expected.emplace_back();  // the second LF ends an empty line
    }
  }
  WriteHostFile("log.txt", log);
  SetPartReadSize(2000);
  for (std::size_t slots = 1; slots <= 7; ++slots) {
    for (const int workers : {1, 3}) {
      SCOPED_TRACE(std::to_string(slots) + " parts, " + std::to_string(workers) + " workers");
      const platform::TextFile file = platform::OpenFile("log.txt", platform::FileMode::Read);
      PartRing ring;
      ASSERT_TRUE(MakeRing(file, ring, slots));
      ASSERT_TRUE(StartReadingAsThePassDoes(ring));
      std::vector<std::vector<std::string>> lines(slots);
      std::vector<std::thread> threads;
      std::atomic<std::uint64_t> partsTakenBack{0};
      for (int worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&ring, &lines, &partsTakenBack] {
          while (PartSlot* part = TakePartToWork(ring)) {
            // Every other part is worked late, once the one before it is taken for the
            // hand-over (or a moment has passed, should the hand-over wait for this one), so
            // that the hand-over has to wait for it with the parts before it all free...
            if (part->sequence % 2 == 1) {
              const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
              while (partsTakenBack.load() < part->sequence &&
                     std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::yield();
              }
              std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            lines[part->sequence % lines.size()] = LinesOf(*part);
            FinishPartWork(ring, *part);
          }
        });
      }
      std::vector<std::string> read;
      while (PartSlot* part = TakeWorkedPart(ring)) {
        ++partsTakenBack;
        const auto& partLines = lines[part->sequence % lines.size()];
        read.insert(read.end(), partLines.begin(), partLines.end());
        const bool late = part->sequence % 2 == 1;
        ReleasePart(ring, *part);
        if (late) {  // and the next, quick one is worked by the time it asks for it
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      }
      for (std::thread& thread : threads) {
        thread.join();
      }
      StopAsThePassDoes(ring);
      platform::CloseFile(file);
      EXPECT_TRUE(expected == read) << read.size() << " lines";
    }
  }
  SetPartReadSize(platform::kReadBlockSize);
}

// Stopped at any point, the reader and its parts give nothing more, a worker waiting for its
// part's start gives up, and the reader is gone.
TEST_F(ParallelPassTest, StoppingEndsTheReadingAtOnce) {
  std::string log;
  while (log.size() < 3 * platform::kReadBlockSize) {
    log += "*\r\n";
  }
  WriteHostFile("log.txt", log);
  const platform::TextFile file = platform::OpenFile("log.txt", platform::FileMode::Read);
  PartRing ring;
  ASSERT_TRUE(MakeRing(file, ring, 2));
  ASSERT_TRUE(StartReadingAsThePassDoes(ring));
  PartSlot* part = TakePartToWork(ring);
  ASSERT_NE(nullptr, part);
  StopAsThePassDoes(ring);
  EXPECT_EQ(nullptr, TakePartToWork(ring));
  EXPECT_EQ(std::nullopt, StartOfPart(ring, *part));
  EXPECT_EQ(nullptr, TakeWorkedPart(ring));
  EXPECT_FALSE(ring.reader.running.joinable());
}

}  // namespace wendrop::driver
