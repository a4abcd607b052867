/*
 * Checks NextCallNumber one step at a time, from a given number to the one after a single line,
 * including both ends of the 16-bit range.
 */
#include "callers/numbering.h"

#include <gtest/gtest.h>

namespace wendrop::callers {

// Only the log-on rows depend on `listed`; the other kinds pass false. The wrap rows start at the
// limits, where one more step has to come out at the opposite end: -32768 less 1 is 32767.
TEST(Numbering, EachKindOfLineMovesTheNumberItsWay) {
  const struct {
    const char* name;
    std::int16_t before;
    LineKind kind;
    bool listed;
    std::int16_t after;
  } cases[] = {
      {"an opener takes the next number", 4, LineKind::CallOpener, false, 5},
      {"an ignored line keeps it", 4, LineKind::Ignored, false, 4},
      {"a rejected log-on gives it back", 4, LineKind::RejectedLogOn, false, 3},
      {"a listed log-on's row takes it as it stands", 4, LineKind::LogOn, true, 4},
      {"an unlisted log-on gives it back", 4, LineKind::LogOn, false, 3},
      {"below 0 without openers", 0, LineKind::RejectedLogOn, false, -1},
      {"an opener wraps past 32767", 32767, LineKind::CallOpener, false, -32768},
      {"a rejection wraps below -32768", -32768, LineKind::RejectedLogOn, false, 32767},
      {"an unlisted log-on wraps below -32768", -32768, LineKind::LogOn, false, 32767},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.after, NextCallNumber(c.before, c.kind, c.listed));
  }
}

}  // namespace wendrop::callers
