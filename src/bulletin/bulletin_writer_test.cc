#include "bulletin/bulletin_writer.h"

#include <string>

#include "identity.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace wendrop::bulletin {

namespace {

// Byte 205, the double line of code page 437.
const std::string kFrame = "@X0F" + std::string(79, '\xCD') + "\r\n";
const std::string kColumnTitles =
    " Num   Caller Name                        Date      Time     Baud    EC   Node\r\n";
const std::string kFooter =
    kFrame +
    "              @X0CWendrop - The Ostrel Callers Log Bulletin - v1.02\r\n"
    "          @X0AThe list is rebuilt after every call - thanks for calling!\r\n" +
    kFrame + "@PAUSE@\r\n";

std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

// The header around a title line (or two, when the sysop's name breaks onto its own line).
std::string HeaderWithTitle(const std::string& titleLines) {
  return "@CLS@@MOREON@" + kFrame + titleLines + kFrame + kColumnTitles + kFrame;
}

setup::SetupConfig ConfigWith(const std::string& bbsId, const std::string& sysop) {
  setup::SetupConfig config;
  config.hostDirectory = "D:\\BBS\\";
  config.bbsId = bbsId;
  config.bulletinName = "TODAY.BBS";
  config.sysop = sysop;
  return config;
}

callers::CallerRecord JaneDoe() {
  callers::CallerRecord record;
  record.firstName = "Jane";
  record.lastName = "Doe";
  record.displayName = "Jane Doe";
  record.date = "03-07-96";
  record.time = "08:15";
  record.speedText = "14400";
  record.speed = 14400;
  record.errorCorrection = "Yes";
  record.node = 3;
  return record;
}

callers::CallerRecord AnnLocal() {
  callers::CallerRecord record;
  record.firstName = "Ann";
  record.displayName = "Ann ";
  record.date = "03-07-96";
  record.time = "09:02";
  record.speedText = "Local";
  record.speed = 0;
  record.errorCorrection = " No";
  record.node = 2;
  return record;
}

const std::string kDefaultTitle =
    " @X0EOstrel Callers Log For 03-07-1996                               Unnamed Sysop\r\n";

}  // namespace

class BulletinWriterTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::PinClock(platform::ClockReading{1996, 3, 7, 10, 30, 0, 0});
  }

  // Opened afresh, as the run opens it.
  static platform::TextFile OpenBulletin() {
    return platform::OpenFile("TODAY.BBS", platform::FileMode::Write);
  }

  static std::string ClosedBulletin(platform::TextFile bulletin) {
    platform::CloseFile(bulletin);
    return ReadHostFile("TODAY.BBS");
  }
};

TEST_F(BulletinWriterTest, TwoListedCalls) {
  const platform::TextFile bulletin = OpenBulletin();
  WriteBulletinHeader(bulletin, ConfigWith("Ostrel", "Unnamed Sysop"));
  WriteBulletinRow(bulletin, 1, JaneDoe());
  WriteBulletinRow(bulletin, 2, AnnLocal());
  WriteBulletinFooter(bulletin, kTitleText, kVersionText, kNoticeText);
  const std::string expected =
      "@CLS@@MOREON@" + kFrame + kDefaultTitle + kFrame + kColumnTitles + kFrame +
      " @X0B  1   Jane Doe                         03-07-96   08:15    14400   Yes      3\r\n"
      " @X0F  2   Ann                              03-07-96   09:02    Local    No      2\r\n" +
      kFooter;
  EXPECT_EQ(expected, ClosedBulletin(bulletin));
}

TEST_F(BulletinWriterTest, NoCallersLineStandsBetweenHeaderAndFooter) {
  const platform::TextFile bulletin = OpenBulletin();
  WriteBulletinHeader(bulletin, ConfigWith("Ostrel", "Unnamed Sysop"));
  WriteNoCallersLine(bulletin);
  WriteBulletinFooter(bulletin, kTitleText, kVersionText, kNoticeText);
  const std::string expected =
      HeaderWithTitle(kDefaultTitle) + Blanks(29) + "@X0ANo callers yet today!\r\n" + kFooter;
  EXPECT_EQ(expected, ClosedBulletin(bulletin));
}

TEST_F(BulletinWriterTest, SysopNameEndsInColumn82OrBreaksTheLine) {
  const std::string bbsId20(20, 'B');
  const std::string bbsId30(30, 'B');
  const std::string sysop30(30, 'S');
  const std::string sysop21(21, 'S');
  const struct {
    const char* name;
    std::string bbsId;
    std::string sysop;
    std::string titleLines;
  } cases[] = {
      {"50 bytes together: no blank", bbsId20, sysop30,
       " @X0E" + bbsId20 + " Callers Log For 03-07-1996" + sysop30 + "\r\n"},
      {"51 bytes together: a line of its own", bbsId30, sysop21,
       " @X0E" + bbsId30 + " Callers Log For 03-07-1996\r\n" + Blanks(61) + sysop21 + "\r\n"},
      {"one-byte sysop", "Ostrel", "X",
       " @X0EOstrel Callers Log For 03-07-1996" + Blanks(43) + "X\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::TextFile bulletin = OpenBulletin();
    WriteBulletinHeader(bulletin, ConfigWith(c.bbsId, c.sysop));
    EXPECT_EQ(HeaderWithTitle(c.titleLines), ClosedBulletin(bulletin));
  }
}

TEST_F(BulletinWriterTest, ValuesTooWideForTheirPlaceAreWrittenWhole) {
  const std::string jane = " @X0B  1   Jane Doe" + Blanks(25);
  const std::string janeRest = "03-07-96   08:15    14400   Yes      3\r\n";
  const struct {
    const char* name;
    std::int16_t callNumber = 1;
    std::string displayName = "Jane Doe";
    std::string date = "03-07-96";
    std::string time = "08:15";
    std::string speedText = "14400";
    std::int32_t speed = 14400;
    std::int32_t node = 3;
    std::string row;
  } cases[] = {
      {.name = "call number 0 is even",
       .callNumber = 0,
       .row = " @X0F  0   Jane Doe" + Blanks(25) + janeRest},
      {.name = "call number -1 is odd",
       .callNumber = -1,
       .row = " @X0B -1   Jane Doe" + Blanks(25) + janeRest},
      {.name = "call number -2 is even",
       .callNumber = -2,
       .row = " @X0F -2   Jane Doe" + Blanks(25) + janeRest},
      {.name = "call number 1000",
       .callNumber = 1000,
       .row = " @X0F%1000 Jane Doe" + Blanks(25) + janeRest},
      {.name = "call number 10000",
       .callNumber = 10000,
       .row = " @X0F%10000Jane Doe" + Blanks(25) + janeRest},
      {.name = "call number -10000 breaks the line",
       .callNumber = -10000,
       .row = " @X0F%-10000\r\n" + Blanks(11) + "Jane Doe" + Blanks(25) + janeRest},
      {.name = "date of 11 bytes",
       .date = "Thu 03-07-9",
       .row = jane + "Thu 03-07-908:15    14400   Yes      3\r\n"},
      {.name = "date of 12 bytes",
       .date = "Thu 03-07-96",
       .row = jane + "Thu 03-07-96\r\n" + Blanks(55) + "08:15    14400   Yes      3\r\n"},
      {.name = "time of 9 bytes",
       .time = "08:15:30a",
       .row = jane + "03-07-96   08:15:30a14400   Yes      3\r\n"},
      {.name = "time of 10 bytes",
       .time = "08:15:30am",
       .row = jane + "03-07-96   08:15:30am\r\n" + Blanks(64) + "14400   Yes      3\r\n"},
      {.name = "empty name", .displayName = "", .row = " @X0B  1" + Blanks(36) + janeRest},
      {.name = "speed 300",
       .speedText = "300",
       .speed = 300,
       .row = jane + "03-07-96   08:15      300   Yes      3\r\n"},
      {.name = "speed 32767",
       .speedText = "32767",
       .speed = 32767,
       .row = jane + "03-07-96   08:15    32767   Yes      3\r\n"},
      {.name = "speed 38400",
       .speedText = "38400",
       .speed = 38400,
       .row = jane + "03-07-96   08:15    38400   Yes      3\r\n"},
      {.name = "speed 115200",
       .speedText = "115200",
       .speed = 115200,
       .row = jane + "03-07-96   08:15    %115200 Yes      3\r\n"},
      {.name = "speed -10000",
       .speedText = "-10000",
       .speed = -10000,
       .row = jane + "03-07-96   08:15    %-10000 Yes      3\r\n"},
      {.name = "Local whatever the speed",
       .speedText = "Local",
       .row = jane + "03-07-96   08:15    Local   Yes      3\r\n"},
      {.name = "node 1000",
       .node = 1000,
       .row = jane + "03-07-96   08:15    14400   Yes    %1000\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    callers::CallerRecord record = JaneDoe();
    record.displayName = c.displayName;
    record.date = c.date;
    record.time = c.time;
    record.speedText = c.speedText;
    record.speed = c.speed;
    record.node = c.node;
    const platform::TextFile bulletin = OpenBulletin();
    WriteBulletinRow(bulletin, c.callNumber, record);
    EXPECT_EQ(c.row, ClosedBulletin(bulletin));
  }
}

}  // namespace wendrop::bulletin
