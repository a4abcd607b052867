#include "errors/fatal_error.h"

#include <filesystem>

#include "errors/error_log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace wendrop::errors {

namespace {

class FatalErrorTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::PinClock({1996, 3, 7, 8, 15, 2, 0});
    // The handler writes in the colour the run's banner leaves, yellow on black.
    platform::SetColor(platform::kYellow, platform::kBlack);
    platform::ClearScreen();
  }
};

std::string RowText(int row) {
  std::string text = platform::ScreenRowText(row);
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the text is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

constexpr char kEntryStart[] = "03-07-1996  08:15:02    ";

std::string LastLine(const std::string& log) {
  // Starting at size - 3 skips the closing CR LF and finds the one before the last line; the log
  // must have an earlier line, here the heading.
  const auto start = log.rfind("\r\n", log.size() - 3);
  return log.substr(start + 2);
}

}  // namespace

TEST_F(FatalErrorTest, MissingSettingNamesKeyAndSetupFile) {
  EXPECT_EQ(kExitSetupIncomplete, ReportMissingSetting("TEXT", "SETUP.CFG"));
  EXPECT_EQ("TEXT is not defined in SETUP.CFG", RowText(8));
  EXPECT_EQ("Please correct and try again!", RowText(9));
  EXPECT_EQ(0x0E, platform::CellAt(8, 1).attribute);  // in the banner's yellow
  EXPECT_EQ(std::string(kEntryStart) + "TEXT is not defined in SETUP.CFG\r\n",
            LastLine(ReadHostFile(kErrorLogName)));
}

TEST_F(FatalErrorTest, FaultClosesFilesFirstAndLogsNumberAndLocation) {
  const platform::TextFile bulletin = platform::OpenFile("bulletin.bbs", platform::FileMode::Write);
  platform::WriteText(bulletin, "header");
  platform::OpenFile("callers.log", platform::FileMode::Write);
  const FaultEnding ending = FatalErrorTrap({62, 1234});
  EXPECT_EQ(kExitFault, ending.exitStatus);
  EXPECT_TRUE(ending.logged);
  EXPECT_EQ("header", ReadHostFile("BULLETIN.BBS"));
  EXPECT_EQ(1, platform::OpenFile("x", platform::FileMode::Probe).number);  // all closed
  EXPECT_EQ("Wendrop has exited with an error.", RowText(8));
  EXPECT_EQ("Please check your setup or contact the author for help.", RowText(9));
  EXPECT_EQ(std::string(kEntryStart) + "Error 62 at address 1234 \r\n",
            LastLine(ReadHostFile(kErrorLogName)));
}

// The handler closes the bulletin before it writes the log, and a log that is the bulletin by
// another name gets no entry: the bulletin keeps the rows the run wrote, and nothing more.
TEST_F(FatalErrorTest, AnErrorLogThatIsTheBulletinGetsNoEntry) {
  const platform::TextFile bulletin = platform::OpenFile("bulletin.bbs", platform::FileMode::Write);
  platform::WriteText(bulletin, "header\r\nrow\r\n");
  std::filesystem::create_hard_link("BULLETIN.BBS", kErrorLogName);
  const FaultEnding ending = FatalErrorTrap({62, 1234});
  EXPECT_FALSE(ending.logged);
  EXPECT_EQ(75, ending.handlerFault.faultNumber);
  EXPECT_EQ(695, ending.handlerFault.location);
  EXPECT_EQ("header\r\nrow\r\n", ReadHostFile("BULLETIN.BBS"));
}

TEST_F(FatalErrorTest, FaultInsideTheHandlerEndsWithOneGreyLine) {
  WriteHostFile(kErrorLogName, "old entries\r\n");
  MakeReadOnly(kErrorLogName);
  const FaultEnding ending = FatalErrorTrap({62, 1234});
  EXPECT_EQ(kExitFault, ending.exitStatus);
  EXPECT_FALSE(ending.logged);
  EXPECT_EQ(75, ending.handlerFault.faultNumber);
  // Rows 8 and 9 were filled before the log refused, so the nested line lands on 10.
  const std::string line = RowText(10);
  EXPECT_EQ("Error 75 at pgm-ctr: ", line.substr(0, 21));
  // Index 21 holds the location's first digit; a zero there would mean no place was named.
  EXPECT_NE('0', line.at(21));
  EXPECT_EQ(0x07, platform::CellAt(10, 1).attribute);
  EXPECT_EQ(11, platform::CursorRow());
  EXPECT_EQ("old entries\r\n", ReadHostFile(kErrorLogName));
}

}  // namespace wendrop::errors
