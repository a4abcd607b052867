#include "driver/parallel_pass.h"

#include <string>

#include "driver/parallel_pass_test_support.h"
#include "file_numbers.h"
#include "platform/text_file_table.h"

namespace wendrop::driver {

using ParallelPassTest = TempDirTest;

namespace {

// The pass on a callers log whose reads give `log` and are then refused.
PassEnd RunPassOnRefusingLog(const std::string& log, int workers, std::size_t readSize) {
  WriteHostFile("callers.log", "");
  platform::OpenFile(kCallersLogFile, "callers.log", platform::FileMode::Read);
  const RefusingReads refusing(platform::FileTable()[kCallersLogFile].handle, log);
  return RunPassOnOpenLog({}, workers, readSize);
}

}  // namespace

// A read the host refuses ends the pass with its fault where the pass line by line meets it:
// a line whose end, or the LF after its CR, the refusal keeps from being read is not counted.
TEST_F(ParallelPassTest, AReadRefusedMidwayEndsThePassWhereOnePassEnds) {
  std::string rows;
  while (rows.size() < 3 * platform::kReadBlockSize) {
    rows += "*\r\nAnn logged in on 12-22-26 08:15 with 2400 baud to node 1\r\n  Read 1\r\n";
  }
  const struct {
    const char* name;
    std::string log;
  } cases[] = {
      {"inside a line", rows + "Ann logged"},
      {"after a CR", rows + "*\r"},
      {"after a CR LF", rows + "*\r\n"},
      {"at once", ""},
  };
  for (const auto& c : cases) {
    const PassEnd lineByLine = RunPassOnRefusingLog(c.log, 0, platform::kReadBlockSize);
    EXPECT_EQ(platform::kFaultDeviceIoError, lineByLine.fault.faultNumber) << c.name;
    for (const std::size_t readSize : {std::size_t{4096}, platform::kReadBlockSize}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readSize));
      ExpectSameEnd(lineByLine, RunPassOnRefusingLog(c.log, 3, readSize));
    }
  }
}

}  // namespace wendrop::driver
