#include "bulletin/bulletin_writer.h"

#include <string>
#include <utility>
#include <vector>

#include "identity.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"
#include "test_support.h"

namespace wendrop::bulletin {

namespace {

// Byte 205, the double line of code page 437.
const std::string kFrame = "@X0F" + std::string(79, '\xCD') + "\r\n";
// These stand without a colour code, so "Caller Name" in column 8 is above names that rows place
// in file column 12, 4 of those columns being code bytes.
const std::string kColumnTitles =
    " Num   Caller Name                        Date      Time     Baud    EC   Node\r\n";
// Title, version and notice are written out rather than taken from the constants, so a change to
// those constants fails the tests. The string is built from kFrame, which must stay defined above
// it.
const std::string kFooter =
    kFrame +
    "              @X0CWendrop - The Ostrel Callers Log Bulletin - v1.02\r\n"
    "          @X0AThe list is rebuilt after every call - thanks for calling!\r\n" +
    kFrame + "@PAUSE@\r\n";

// Stands for the writer's tabs: going from column c to column n takes n - c blanks, so 29 lead
// from column 1 to column 30.
std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

// The header around a title line (or two, when the sysop's name breaks onto its own line).
std::string HeaderWithTitle(const std::string& titleLines) {
  // The title text must bring its own CR LF. Each kFrame starts with its colour code, so the first
  // one follows the control words directly.
  return "@CLS@@MOREON@" + kFrame + titleLines + kFrame + kColumnTitles + kFrame;
}

// The writer reads only the BBS id and the sysop's name; the directory and the bulletin name do
// not affect the expected bytes.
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

// The speed 0 must not appear, since the text "Local" takes the place of the number. The blank
// that ends the name merges with the blanks of the tab to the date.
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

// "Unnamed Sysop" has 13 bytes, so it starts in column 83 - 13 = 70 and ends in column 82.
const std::string kDefaultTitle =
    " @X0EOstrel Callers Log For 03-07-1996                               Unnamed Sysop\r\n";

}  // namespace

class BulletinWriterTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The title line prints the current date, so without this pin the expected 03-07-1996 would
    // match on one day only.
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

// Random calls, most of them with values that fit their places and now and then one at or past
// an edge, written after a line of every length up to past the gathered block's end, to a file
// and to a part's output replayed into one: the quick form writes the bytes the plain one does.
TEST_F(BulletinWriterTest, RowsAreTheBytesThePlainWriterWrites) {
  const std::int16_t callNumbers[] = {0,    1,    -1,    99,    100,    999,   1000,  -99,
                                      -100, 9999, 10000, 32767, -32768, -9999, -10000};
  const std::int32_t speeds[] = {0,         300,    9999,    99999,    100000,    115200,
                                 -9999,     -10000, 9999999, 99999999, 100000000, -2147483647 - 1,
                                 2147483647};
  const std::int32_t nodes[] = {0, 1, 999, 1000, -99, -100, 2147483647, -2147483647 - 1};
  const std::string bytes = "Jane Doe:x 12-22-1996 08:15:30am Local Yes";
  std::uint32_t seed = 5;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  const auto text = [&](std::size_t most) {
    const std::size_t size = next(static_cast<std::uint32_t>(most + 1));
    return std::string_view(bytes).substr(next(static_cast<std::uint32_t>(bytes.size() - size + 1)),
                                          size);
  };
  for (int round = 0; round < 40; ++round) {
    const std::string lead(round < 20 ? platform::kWriteBufferSize - 300 + next(400) : next(300),
                           'l');
    std::vector<std::pair<std::int16_t, callers::CallerRecord>> calls;
    for (int call = 0; call < 3000; ++call) {
      const bool edge = next(8) == 0;
      callers::CallerRecord record;
      record.displayName = text(30);
      record.date = text(edge ? 14 : 11);
      record.time = text(edge ? 12 : 9);
      record.speedText = next(10) == 0 ? "Local" : "14400";
      record.speed =
          edge ? speeds[next(std::size(speeds))] : static_cast<std::int32_t>(next(99999));
      record.errorCorrection = next(2) == 0 ? "Yes" : " No";
      record.node = edge ? nodes[next(std::size(nodes))] : static_cast<std::int32_t>(next(999));
      const std::int16_t callNumber =
          edge ? callNumbers[next(std::size(callNumbers))] : static_cast<std::int16_t>(next(65536));
      calls.emplace_back(callNumber, record);
    }
    std::string written[3];
    for (int form = 0; form < 3; ++form) {
      const platform::TextFile file = OpenBulletin();
      platform::WriteText(file, lead);
      platform::EndLine(file);
      platform::PartOutput output;
      const platform::TextFile rows = form == 2 ? platform::StartPartOutput(output) : file;
      for (const auto& [callNumber, record] : calls) {
        if (form == 0) {
          plain::WriteBulletinRow(rows, callNumber, record);
        } else {
          WriteBulletinRow(rows, callNumber, record);
        }
      }
      while (platform::GatherPartOutput(file, output)) {
        platform::GatherNextPartWrite(file, output);
      }
      written[form] = ClosedBulletin(file);
    }
    SCOPED_TRACE(round);
    ASSERT_TRUE(written[0] == written[1]);
    ASSERT_TRUE(written[0] == written[2]);
  }
}

}  // namespace wendrop::bulletin
