/*
 * Checks the date and time texts on fixed readings first, then through the pinned clock, then
 * against the C library's own date. The pinned reading is one value shared by the whole process,
 * so a test that pins it has to unpin it before it ends.
 */
#include "platform/clock.h"

#include <ctime>

#include "test_support.h"

namespace wendrop::platform {

using ClockTest = TempDirTest;

namespace {

ClockReading ReadingAt(int hour, int minute, int second, int hundredths) {
  return ClockReading{1996, 3, 7, hour, minute, second, hundredths};
}

ClockReading DateOn(int year, int month, int day) {
  ClockReading reading;
  reading.year = year;
  reading.month = month;
  reading.day = day;
  return reading;
}

}  // namespace

// At 10:59:59 and 50 hundredths the second of the day is 39599 + 1 = 39600, which is 11:00:00; at
// 23:59:59 and 50 it is 86400, whose remainder by a day is 0.
TEST_F(ClockTest, TimeRoundsHalfSecondsUpWithTheCarry) {
  const struct {
    ClockReading reading;
    const char* timeText;
  } cases[] = {
      {ReadingAt(0, 0, 0, 0), "00:00:00"},     {ReadingAt(9, 5, 7, 49), "09:05:07"},
      {ReadingAt(9, 5, 7, 99), "09:05:08"},    {ReadingAt(10, 59, 59, 49), "10:59:59"},
      {ReadingAt(10, 59, 59, 50), "11:00:00"}, {ReadingAt(10, 14, 59, 50), "10:15:00"},
      {ReadingAt(23, 59, 59, 49), "23:59:59"}, {ReadingAt(23, 59, 59, 50), "00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeText);
    EXPECT_EQ(c.timeText, TimeTextOf(c.reading));
  }
}

TEST_F(ClockTest, DateIsMonthDayYearWithLeadingZeros) {
  const struct {
    ClockReading reading;
    const char* dateText;
  } cases[] = {
      {DateOn(1996, 3, 7), "03-07-1996"},
      {DateOn(1999, 12, 31), "12-31-1999"},
      {DateOn(2000, 1, 1), "01-01-2000"},
      {DateOn(2038, 10, 9), "10-09-2038"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dateText);
    EXPECT_EQ(c.dateText, DateTextOf(c.reading));
  }
}

TEST_F(ClockTest, PinnedReadingGivesTheCurrentTexts) {
  PinClock(ClockReading{1996, 3, 7, 23, 59, 59, 50});
  EXPECT_EQ("03-07-1996", CurrentDateText());
  EXPECT_EQ("00:00:00", CurrentTimeText());  // the date stays on the old day
  UnpinClock();
  // Holds on any day but the pinned one, and shows that the wall clock is read again.
  EXPECT_NE("03-07-1996", CurrentDateText());
}

TEST_F(ClockTest, WallClockGivesTheLocalDate) {
  const auto localDate = [] {
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", std::localtime(&now));  // the C library's view
    return std::string(text);
  };
  // The date is taken on both sides of the reading, so a midnight passing in between cannot fail
  // the test.
  const std::string before = localDate();
  const ClockReading reading = ReadClock();
  const std::string after = localDate();
  const std::string dateText = DateTextOf(reading);
  EXPECT_TRUE(dateText == before || dateText == after) << dateText;
  EXPECT_GE(reading.hundredths, 0);
  EXPECT_LE(reading.hundredths, 99);
}

}  // namespace wendrop::platform
