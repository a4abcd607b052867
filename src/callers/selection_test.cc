/*
 * Checks IsListed, first on records filled in by hand and then on records that ParseCallersLine
 * takes from whole log lines, so that the second test also covers how the parser splits a name.
 */
#include "callers/selection.h"

#include <gtest/gtest.h>

#include <string>

#include "callers/line_parser.h"

namespace wendrop::callers {

// LOCAL counts only as exactly "NO", so "NO " and "N" leave the local call listed. An empty
// EXCLUDE matches nobody, because the joined name holds at least its one blank: for "ann" with no
// last word it is "ANN ", four bytes long.
TEST(Selection, LocalAndExcludeSettings) {
  CallerRecord local;
  local.firstName = "SYSOP";
  local.speedText = "Local";
  CallerRecord jane;
  jane.firstName = "Jane";
  jane.lastName = "Doe";
  jane.speedText = "14400";
  CallerRecord ann;
  ann.firstName = "ann";
  ann.speedText = "2400";
  const struct {
    const char* local;
    const char* exclude;
    const CallerRecord& record;
    bool listed;
  } cases[] = {
      {"NO", "", local, false},
      {"NO ", "", local, true},
      {"N", "", local, true},
      {"", "", local, true},
      {"NO", "", jane, true},
      {"", "JANE DOE", jane, false},
      {"", "JANE  DOE", jane, true},
      {"", "JANE", jane, true},
      {"", "ANN", ann, true},
      {"", "ANN ", ann, false},  // a one-word name ends in one blank
      {"", "", ann, true},
      // Names of the same length that differ in a letter or in the blank between the words.
      {"", "JOHN DOE", jane, true},
      {"", "JANE DOF", jane, true},
      {"", "JANE-DOE", jane, true},
      {"", "ANN-", ann, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.local) + "/" + c.exclude + "/" + std::string(c.record.firstName));
    setup::SetupConfig config;
    config.local = c.local;
    config.exclude = c.exclude;
    EXPECT_EQ(c.listed, IsListed(c.record, config));
  }
}

// The three blanks in the log line count as one, so the first row matches "JANE:X DOE". Plain
// "JANE DOE" is two bytes shorter and stays listed.
TEST(Selection, ExcludeComparesTheWholeWordsNotTheDisplayName) {
  setup::SetupConfig config;
  config.exclude = "JANE:X DOE";
  const struct {
    const char* line;
    bool listed;
  } cases[] = {
      {"jane:x   Doe logged in on 12-22-26 08:15 with 14400E baud to node 1", false},
      {"Jane Doe logged in on 12-22-26 08:15 with 14400E baud to node 1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedLine parsed = ParseCallersLine(c.line);
    ASSERT_EQ(LineKind::LogOn, parsed.kind);
    EXPECT_EQ(c.listed, IsListed(parsed.record, config));
  }
}

}  // namespace wendrop::callers
