/*
 * Runs the screen steps against the console model and compares the characters, colour attributes
 * and cursor position they leave behind. ExpectText checks one run of cells, ExpectBox builds a
 * whole frame from such runs, and ExpectBlankElsewhere covers the cells that no step should have
 * touched. The console is state shared by all steps, so each test or table case draws the banner
 * first, which clears what an earlier one left.
 */
#include "driver/screens.h"

#include "identity.h"
#include "platform/console.h"
#include "test_support.h"

namespace wendrop::driver {

using ScreensTest = TempDirTest;

namespace {

// Text-mode attribute bytes: the low four bits are the foreground, bits 4 to 6 the background and
// bit 7 blinking.
constexpr unsigned char kLightCyanOnBlack = 0x0B;
constexpr unsigned char kYellowOnBlack = 0x0E;
constexpr unsigned char kLightGreyOnBlack = 0x07;

// The bytes of `row` from `first`, and that each stands in `attribute`.
void ExpectText(int row, int first, const std::string& text, unsigned char attribute) {
  // Columns count from 1 and string offsets from 0, hence the minus one.
  EXPECT_EQ(text, platform::ScreenRowText(row).substr(first - 1, text.size())) << "row " << row;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int column = first + static_cast<int>(i);
    EXPECT_EQ(attribute, platform::CellAt(row, column).attribute)
        << "row " << row << ", column " << column;
  }
}

// The inside of the middle row is left unchecked because the title or the notice is written there.
void ExpectBox(int topRow) {
  ExpectText(topRow, 1, "\xc9" + std::string(78, '\xcd') + "\xbb", kLightCyanOnBlack);
  ExpectText(topRow + 1, 1, "\xba", kLightCyanOnBlack);
  ExpectText(topRow + 1, 80, "\xba", kLightCyanOnBlack);
  ExpectText(topRow + 2, 1, "\xc8" + std::string(78, '\xcd') + "\xbc", kLightCyanOnBlack);
}

// Every cell that no screen step writes is a blank on black.
void ExpectBlankElsewhere(const std::vector<std::pair<int, std::pair<int, int>>>& written) {
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      bool isWritten = false;
      for (const auto& [writtenRow, span] : written) {
        isWritten |= row == writtenRow && column >= span.first && column <= span.second;
      }
      if (!isWritten) {
        const platform::ScreenCell cell = platform::CellAt(row, column);
        EXPECT_EQ(' ', cell.character) << "row " << row << ", column " << column;
        // Only the background bits are compared, since a blank shows no foreground and clearing
        // may leave any colour there.
        EXPECT_EQ(0, cell.attribute & 0x70) << "row " << row << ", column " << column;
      }
    }
  }
}

}  // namespace

TEST_F(ScreensTest, ScreenAfterANormalRun) {
  ShowBanner(kTitleText, kVersionText);
  for (int line = 1; line <= 23; ++line) {
    ShowLinesRead(static_cast<std::int16_t>(line));
  }
  ShowWritingBulletin("callers.bbs");
  ShowClosingFrame(kNoticeText);
  ResetColors();

  ExpectBox(1);
  ExpectText(2, 14, "Wendrop - The Ostrel Callers Log Bulletin - v1.02", kYellowOnBlack);
  // The label's trailing blank is left out because the count field starts on that cell, column 48.
  ExpectText(5, 26, "Processing Caller Log:", kYellowOnBlack);
  ExpectText(5, 48, "  23", kYellowOnBlack);
  ExpectText(6, 25, "Writing Output File CALLERS.BBS", kYellowOnBlack);
  ExpectBox(8);
  ExpectText(9, 11, std::string(kNoticeText), kLightCyanOnBlack);
  ExpectBlankElsewhere({{1, {1, 80}},
                        {2, {1, 1}},
                        {2, {14, 62}},
                        {2, {80, 80}},
                        {3, {1, 80}},
                        {5, {26, 51}},
                        {6, {25, 55}},
                        {8, {1, 80}},
                        {9, {1, 1}},
                        {9, {11, 68}},
                        {9, {80, 80}},
                        {10, {1, 80}}});
  EXPECT_EQ(12, platform::CursorRow());
  EXPECT_EQ(1, platform::CursorColumn());
  EXPECT_EQ(kLightGreyOnBlack, platform::CurrentAttribute());
}

// A number too long for the four places is shown whole after a percent sign, so 10000 takes six
// cells.
TEST_F(ScreensTest, LineCountField) {
  const struct {
    std::int16_t linesRead;
    const char* row5;  // from column 26
  } cases[] = {
      {7, "Processing Caller Log:   7"},
      {1234, "Processing Caller Log:1234"},
      {10000, "Processing Caller Log:%10000"},
      {-32768, "Processing Caller Log:%-32768"},  // past 32767 lines the count wraps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linesRead);
    ShowBanner(kTitleText, kVersionText);
    ShowLinesRead(c.linesRead);
    ExpectText(5, 26, c.row5, kYellowOnBlack);
    EXPECT_EQ(6, platform::CursorRow());
  }
}

// Advancing the count at once leaves every cell as showing each count on the way would: a count
// narrower than one before leaves that one's last cells showing.
TEST_F(ScreensTest, ManyLinesAtOnceLeaveTheScreenOfEveryCountInTurn) {
  // The cases cross the points where the field narrows. For example, 32760 + 22780 wraps to -9996:
  // "%-10000" fills columns 48 to 54, the later "%-9996" only reaches 53, and a "0" stays at 54.
  // 17 + 131073 is two full turns of 65536 plus one, ending at 18.
  const struct {
    std::int16_t from;
    std::uint64_t moreLines;
  } cases[] = {
      {0, 1},     {0, 9999},    {9990, 20},     {32760, 10}, {32760, 22780}, {-10003, 5},
      {-1003, 5}, {-103, 5},    {-12, 5},       {-3, 5},     {0, 65535},     {0, 65536},
      {0, 70000}, {17, 131073}, {-9000, 12000}, {-10000, 1}, {-1000, 1},     {5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " + " + std::to_string(c.moreLines));
    platform::ResetConsole();
    ShowBanner(kTitleText, kVersionText);
    ShowLinesRead(c.from);
    for (std::uint64_t line = 1; line <= c.moreLines; ++line) {
      ShowLinesRead(static_cast<std::int16_t>(c.from + line));
    }
    const std::string inTurn = platform::PlainScreenText();
    platform::ResetConsole();
    ShowBanner(kTitleText, kVersionText);
    // The starting count must already be on screen: from -10000 by 1, its last cell stays showing
    // although ShowMoreLinesRead draws only -9999.
    ShowLinesRead(c.from);
    EXPECT_EQ(static_cast<std::int16_t>(c.from + c.moreLines),
              ShowMoreLinesRead(c.from, c.moreLines));
    EXPECT_EQ(inTurn, platform::PlainScreenText());
  }
}

TEST_F(ScreensTest, PleaseSetUpBlinksOverTheStatusLine) {
  ShowBanner(kTitleText, kVersionText);
  ShowPleaseSetUp();
  ExpectText(5, 7, "Please set up the program!", 0x8F);  // bright white, blinking
  // The 26-character message ends at column 32, covering just "Process" of the status line.
  ExpectText(5, 33, "ing Caller Log: ", kYellowOnBlack);
  EXPECT_EQ(6, platform::CursorRow());
  EXPECT_EQ(kLightGreyOnBlack, platform::CurrentAttribute());
}

}  // namespace wendrop::driver
