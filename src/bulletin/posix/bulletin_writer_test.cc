#include "bulletin/bulletin_writer.h"

#include <cstdio>
#include <string>

#include "fault.h"
#include "platform/text_file.h"
#include "platform/text_file_parts.h"
#include "test_support.h"

namespace wendrop::bulletin {

using BulletinRowsTest = TempDirTest;

namespace {

// Calls of every width: most fit their places, now and then a call number, date, time or speed
// is too wide for its place and breaks the row, which the quick form leaves to the items.
callers::CallerRecord SampleCall(int call, std::int16_t& callNumber) {
  static const std::string texts = "Jane Doe 03-07-96 08:15 Thursday 12-22-1996 08:15:30am";
  callers::CallerRecord record;
  record.displayName = std::string_view(texts).substr(call % 7, call % 31);
  record.date = std::string_view(texts).substr(9, call % 13 == 0 ? 12 : 8);
  record.time = std::string_view(texts).substr(18, call % 17 == 0 ? 10 : 5);
  record.speedText = call % 11 == 0 ? "Local" : "14400";
  record.speed = call % 19 == 0 ? 115200 : call % 23 == 0 ? -123456789 : 300 * (call % 50);
  record.errorCorrection = call % 2 == 0 ? "Yes" : " No";
  record.node = call % 29 == 0 ? 100000 : call % 8;
  callNumber = static_cast<std::int16_t>(call % 37 == 0 ? -10000 - call : call);
  return record;
}

// The fault, where it came and the row it came at when the file fills at `limit` bytes, with a
// line of `leadSize` bytes and then `rowCount` rows written by the plain writer (form 0), by the
// quick one (1), or by the quick one into a part's output that is then handed over (2), in a
// child process with its file size capped.
std::string FillWithRows(long limit, int form, std::size_t leadSize, int rowCount) {
  const auto fill = [form, leadSize, rowCount] {
    const platform::TextFile file =
        platform::OpenFile("rows" + std::to_string(form) + ".txt", platform::FileMode::Write);
    platform::WriteText(file, std::string(leadSize, 'h'));
    platform::EndLine(file);
    int row = -1;
    RuntimeFault fault;
    try {
      platform::PartOutput output;
      const platform::TextFile rows = form == 2 ? platform::StartPartOutput(output) : file;
      for (row = 0; row < rowCount; ++row) {
        std::int16_t callNumber = 0;
        const callers::CallerRecord record = SampleCall(row, callNumber);
        if (form == 2) {
          platform::MarkPartOutput(output, static_cast<std::uint32_t>(row));
        }
        if (form == 0) {
          plain::WriteBulletinRow(rows, callNumber, record);
        } else {
          WriteBulletinRow(rows, callNumber, record);
        }
      }
      while (const auto mark = platform::GatherPartOutput(file, output)) {
        row = static_cast<int>(*mark);
        platform::GatherNextPartWrite(file, output);
      }
      platform::CloseAllFiles();
    } catch (const RuntimeFault& raised) {
      fault = raised;
      platform::CloseAllFilesAfterFault();
    }
    std::printf("%d at %d, row %d", fault.faultNumber, fault.location, row);
    std::fflush(stdout);
    return 0;
  };
  return RunInChild(fill, {.fileSizeLimit = limit}).output;
}

}  // namespace

// The quick form hands the rows over at the moments the plain one does: a full disk leaves the
// same bytes and raises the same fault at the same place, at the same row, whether the rows go
// to the file or through a part's output. The lines before the rows shift them by every byte of
// a row against the end of the first block gathered, whose hand-over fails; then a long run
// fills the disk at many places.
TEST_F(BulletinRowsTest, QuickRowsFillTheDiskAsThePlainOnesDo) {
  const auto expectSame = [](long limit, std::size_t leadSize, int rowCount) {
    SCOPED_TRACE(testing::Message() << "limit " << limit << ", lead " << leadSize);
    const std::string plainRows = FillWithRows(limit, 0, leadSize, rowCount);
    EXPECT_EQ("61 at ", plainRows.substr(0, 6));
    EXPECT_EQ(plainRows, FillWithRows(limit, 1, leadSize, rowCount));
    EXPECT_EQ(plainRows, FillWithRows(limit, 2, leadSize, rowCount));
    const std::string written = ReadHostFile("ROWS0.TXT");
    EXPECT_EQ(static_cast<std::size_t>(limit), written.size());
    EXPECT_TRUE(written == ReadHostFile("ROWS1.TXT"));
    EXPECT_TRUE(written == ReadHostFile("ROWS2.TXT"));
  };
  for (std::size_t leadSize = 0; leadSize < 96; ++leadSize) {
    expectSame(100000, leadSize, 3500);
  }
  for (long limit = 10; limit < 2400000; limit += 197003) {
    expectSame(limit, 28, 30000);
  }
}

}  // namespace wendrop::bulletin
