#include "driver/callers_pass.h"

#include <sstream>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "file_numbers.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace wendrop::driver {

using CallersPassTest = TempDirTest;

namespace {

std::string LogOn(const std::string& name, const std::string& speed = "14400E",
                  const std::string& node = "1") {
  return name + " logged in on 12-22-26 08:15 with " + speed + " baud to node " + node + "\r\n";
}

// What one pass leaves behind, reduced to the parts the tests compare.
struct PassResult {
  std::int16_t callNumber = 0;
  std::vector<std::string> rows;  // "number|name" of each row, as the bulletin shows them
};

PassResult RunPass(const std::string& log, const setup::SetupConfig& config = {}) {
  WriteHostFile("callers.log", log);
  const PassFiles files{platform::OpenFile("callers.log", platform::FileMode::Read),
                        platform::OpenFile("rows.txt", platform::FileMode::Write)};
  PassResult result;
  result.callNumber = ProcessCallersLog(config, files);
  platform::CloseAllFiles();
  std::istringstream rows(ReadHostFile("ROWS.TXT"));
  for (std::string row; std::getline(rows, row);) {
    std::string number = row.substr(5, 3);
    number.erase(0, number.find_first_not_of(' '));
    const std::string name = row.substr(11, 30);
    result.rows.push_back(number + "|" + name.substr(0, name.find("  ")));
  }
  return result;
}

}  // namespace

TEST_F(CallersPassTest, CallsAreNumberedInLogOrder) {
  using Rows = std::vector<std::string>;
  const struct {
    const char* name;
    std::string log;
    std::int16_t callNumber;
    Rows rows;
  } cases[] = {
      {"opener and log-on per call",
       "*call\r\n" + LogOn("Jane Doe") + "  other\r\n*call\r\n" + LogOn("Ann"),
       2,
       {"1|Jane Doe", "2|Ann"}},
      {"an unlisted call leaves no gap",
       "*\r\n" + LogOn("Test User") + "*\r\n" + LogOn("Jane Doe"),
       1,
       {"1|Jane Doe"}},
      {"an opener without log-on keeps its number",
       "*\r\n*\r\n" + LogOn("Jane Doe"),
       2,
       {"2|Jane Doe"}},
      {"log-ons without openers start at 0 and fall",
       LogOn("Jane Doe") + "x y on z\r\n" + LogOn("Ann"),
       -1,
       {"0|Jane Doe", "-1|Ann"}},
      {"a rejection after a listed call repeats the number",
       "*\r\n" + LogOn("Jane Doe") + "paged on node 1\r\n*\r\n" + LogOn("Ann"),
       1,
       {"1|Jane Doe", "1|Ann"}},
      {"every opener matched by a rejection", "*\r\nbad on line\r\n", 0, {}},
      {"earlier days are listed too",
       "*\r\nOld Caller logged in on 01-01-90 08:15 with 2400 baud to node 1\r\n",
       1,
       {"1|Old Caller"}},
      {"a lone LF ends a line", "*\n" + LogOn("Jane Doe"), 1, {"1|Jane Doe"}},
  };
  setup::SetupConfig config;
  config.exclude = "TEST USER";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PassResult result = RunPass(c.log, config);
    EXPECT_EQ(c.callNumber, result.callNumber);
    EXPECT_EQ(c.rows, result.rows);
  }
}

// 32768 openers take both counters one step past 32767. The count normally fills four columns;
// here it is wider and shows with a leading %.
TEST_F(CallersPassTest, CountersWrapAt32767) {
  std::string log;
  for (int i = 0; i < 32768; ++i) {
    log += "*\r\n";
  }
  EXPECT_EQ(-32768, RunPass(log).callNumber);
  EXPECT_EQ("%-32768", platform::ScreenRowText(5).substr(47, 7));  // linesRead wrapped too
}

// The empty line and the last line, which has no line end, count as well, which makes seven.
TEST_F(CallersPassTest, EveryLineIsCountedOnScreen) {
  RunPass("*\r\n\r\n  x\r\nbad on line\r\n" + LogOn("Jane Doe") + "no\r\ndone");
  EXPECT_EQ("   7", platform::ScreenRowText(5).substr(47, 4));
}

// A log-on line whose CR is the last byte of a read block, with more than a block of other lines
// behind it, which must not take its place.
TEST_F(CallersPassTest, ALogOnEndingAtTheBlockEdgeGivesItsRow) {
  const std::string janeDoe = LogOn("Jane Doe");
  // Puts the log-on's CR at index kReadBlockSize - 1 and its LF first in the next block.
  const std::size_t janeDoeAt = platform::kReadBlockSize + 1 - janeDoe.size();
  std::string log;
  while (log.size() + 100 < janeDoeAt) {
    log += "*\r\n  Read 14 messages\r\n";
  }
  // The loop adds 23 bytes a turn and stops with 78 to 100 bytes to go, so this length cannot fall
  // below zero.
  log += std::string(janeDoeAt - log.size() - 2, 'x') + "\r\n" + janeDoe;
  ASSERT_EQ("\r\n", log.substr(platform::kReadBlockSize - 1, 2));
  log += "*\r\n" + LogOn("Ann");
  while (log.size() < 3 * platform::kReadBlockSize) {
    log += "  Read 14 messages in the conference of Jane Doe\r\n";
  }
  const PassResult result = RunPass(log);
  ASSERT_EQ(2u, result.rows.size());
  // Only the names are compared, as the numbers depend on how many filler openers fitted in the
  // block.
  EXPECT_EQ("|Jane Doe", result.rows[0].substr(result.rows[0].find('|')));
  EXPECT_EQ("|Ann", result.rows[1].substr(result.rows[1].find('|')));
}

// The byte 0x1A ends a DOS text file, so the opener after it is not read and the number stays 0.
TEST_F(CallersPassTest, EmptyLogIsAPassOfNoLines) {
  for (const char* log : {"", "\x1a", "\x1a*\r\n"}) {
    SCOPED_TRACE(log);
    const PassResult result = RunPass(log);
    EXPECT_EQ(0, result.callNumber);
    EXPECT_TRUE(result.rows.empty());
  }
}

}  // namespace wendrop::driver
