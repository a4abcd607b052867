#include "platform/text_file_parts.h"

#include <fstream>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "test_support.h"

namespace wendrop::platform {

using TextFilePartsTest = TempDirTest;

namespace {

std::vector<std::string> LinesOf(FilePart& part) {
  std::vector<std::string> lines;
  for (std::string_view line; NextLineOfPart(part, line);) {
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace

// A log the host is still writing: its last line's CR came first, its LF with the next line. In
// a ring of one part the reader waits for the part to come back, and reads on after that.
TEST_F(TextFilePartsTest, LineFeedArrivingAfterItsCarriageReturnIsDropped) {
  WriteHostFile("log.txt", "first\r");
  OpenFile(1, "log.txt", FileMode::Read);
  FileParts parts;
  StartReadingInParts(1, parts, 1);
  FilePart* part = TakePartToWork(parts);
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(std::vector<std::string>{"first"}, LinesOf(*part));
  std::ofstream("log.txt", std::ios::binary | std::ios::app) << "\nsecond\r\n\nthird";
  FinishPartWork(parts, *part);
  ASSERT_EQ(part, TakeWorkedPart(parts));
  ReleasePart(parts, *part);
  std::vector<std::string> lines;
  while ((part = TakePartToWork(parts)) != nullptr) {
    for (const std::string& line : LinesOf(*part)) {
      lines.push_back(line);
    }
    FinishPartWork(parts, *part);
    ASSERT_EQ(part, TakeWorkedPart(parts));
    ReleasePart(parts, *part);
  }
  EXPECT_EQ((std::vector<std::string>{"second", "\nthird"}), lines);
  EXPECT_EQ(nullptr, TakeWorkedPart(parts));
  StopReadingInParts(parts);
}

// Stopped at any point, the reader and its parts give nothing more and the reader is gone.
TEST_F(TextFilePartsTest, StoppingEndsTheReadingAtOnce) {
  std::string log;
  while (log.size() < 3 * kReadBlockSize) {
    log += "*\r\n";
  }
  WriteHostFile("log.txt", log);
  OpenFile(1, "log.txt", FileMode::Read);
  FileParts parts;
  StartReadingInParts(1, parts, 2);
  FilePart* part = TakePartToWork(parts);
  ASSERT_NE(nullptr, part);
  StopReadingInParts(parts);
  EXPECT_EQ(nullptr, TakePartToWork(parts));
  EXPECT_EQ(nullptr, TakeWorkedPart(parts));
  EXPECT_FALSE(parts.reader.joinable());
}

}  // namespace wendrop::platform
