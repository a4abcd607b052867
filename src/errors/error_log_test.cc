/*
 * Compares the log byte for byte after calls to WriteErrorLogEntry. The clock is pinned before
 * each test, so heading and entry can be fixed strings. A table tries one entry on different
 * starting files; separate tests cover rounding with long text, and a refused write.
 */
#include "errors/error_log.h"

#include "platform/clock.h"
#include "test_support.h"

namespace wendrop::errors {

namespace {

class ErrorLogTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // 49 hundredths is just under the half, so entries show 08:15:02.
    platform::PinClock({1996, 3, 7, 8, 15, 2, 49});
  }
};

const std::string kHeading =
    "Wendrop - The Ostrel Callers Log Bulletin v1.02\r\n" + std::string(79, '-') +
    "\r\nDate          Time      Error Description\r\n" + std::string(79, '-') + "\r\n";
const std::string kEntry = "03-07-1996  08:15:02    Error 62 at address 612 \r\n";

}  // namespace

TEST_F(ErrorLogTest, EntryGoesAfterTheHeadingOrWhatIsThere) {
  // Only length 0 counts as new, so "notes" gets no heading; the entry takes the place of the
  // Ctrl-Z.
  const struct {
    const char* name;
    bool exists;
    std::string before;
    std::string after;
  } cases[] = {
      {"no log yet", false, "", kHeading + kEntry},
      {"an empty log is written anew", true, "", kHeading + kEntry},
      {"a log with entries", true, kHeading + kEntry, kHeading + kEntry + kEntry},
      {"a log ending in Ctrl-Z", true, kHeading + "\x1a", kHeading + kEntry},
      {"any other file of that name", true, "notes", "notes" + kEntry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.exists) {
      WriteHostFile(kErrorLogName, c.before);
    }
    WriteErrorLogEntry("Error 62 at address 612 ");
    EXPECT_EQ(c.after, ReadHostFile(kErrorLogName));
    // Leaves no log behind for the next case.
    std::remove(kErrorLogName);
  }
}

TEST_F(ErrorLogTest, TimeIsRoundedAndLongDescriptionsStayWhole) {
  // 50 hundredths round 23:59:59 up to 00:00:00, while the date stays 12-22.
  platform::PinClock({2026, 12, 22, 23, 59, 59, 50});
  WriteErrorLogEntry(std::string(100, 'x'));
  EXPECT_EQ(kHeading + "12-22-2026  00:00:00    " + std::string(100, 'x') + "\r\n",
            ReadHostFile(kErrorLogName));
}

TEST_F(ErrorLogTest, ReadOnlyLogIsFault75AndUntouched) {
  WriteHostFile(kErrorLogName, kHeading);
  MakeReadOnly(kErrorLogName);
  EXPECT_EQ(75, FaultNumberOf([] { WriteErrorLogEntry("x"); }));
  EXPECT_EQ(kHeading, ReadHostFile(kErrorLogName));
}

}  // namespace wendrop::errors
