#include "platform/text_file_parts.h"

#include <cstdio>
#include <string>

#include "fault.h"
#include "platform/text_file.h"
#include "platform/text_file_table.h"
#include "test_support.h"

namespace wendrop::platform {

using TextFilePartsTest = TempDirTest;

namespace {

// Lines of every layout the writer has, marked with their number when they go to a part's
// output: short rows, tabs that break a line, rows and texts too long to gather, each ended.
void WriteSampleLines(TextFile file, int& line) {
  const std::string wide(kWriteBufferSize + 1000, 'w');
  for (line = 0; line < 20000; ++line) {
    if (file.partOutput != nullptr) {
      MarkPartOutput(*file.partOutput, static_cast<std::uint32_t>(line));
    }
    const std::string name = line % 9000 == 8207 ? wide : std::string(line % 71, 'n');
    const LineItem row[] = {TextItem(0, " @X0B"), FieldItem(0, "###", line), TextItem(12, name),
                            TextItem(45, "03-07-96"), FieldItem(80, "###", -line)};
    WriteItems(file, row);
    if (line % 7000 == 5403) {
      WriteText(file, wide);
    }
    TabTo(file, line % 90);
    WriteText(file, "end");
    EndLine(file);
  }
}

// The fault and the line it came at, when the file fills at `limit` bytes: written at once, or
// written into a part and handed over, in a child process with its file size capped.
std::string FillingWrites(long limit, bool throughAPart) {
  const auto fill = [throughAPart] {
    const TextFile file = OpenFileUnder(2, throughAPart ? "part.txt" : "file.txt", FileMode::Write);
    WriteText(file, "a header that stays gathered");
    EndLine(file);
    int line = -1;
    RuntimeFault fault;
    try {
      if (throughAPart) {
        PartOutput output;
        WriteSampleLines(StartPartOutput(output), line);
        while (const auto mark = GatherPartOutput(file, output)) {
          line = static_cast<int>(*mark);
          GatherNextPartWrite(file, output);
        }
      } else {
        WriteSampleLines(file, line);
      }
      CloseAllFiles();
    } catch (const RuntimeFault& raised) {
      fault = raised;
      CloseAllFilesAfterFault();
    }
    std::printf("%d at %d, line %d", fault.faultNumber, fault.location, line);
    std::fflush(stdout);
    return 0;
  };
  return RunInChild(fill, {.fileSizeLimit = limit}).output;
}

}  // namespace

// Handed over, a part's writes reach the host as the same bytes in the same hand-overs: a full
// disk leaves the same bytes and raises the same fault at the same place, at the same line.
TEST_F(TextFilePartsTest, APartsWritesFillTheDiskAsTheWritesThemselves) {
  for (long limit = 10; limit < 3200000; limit += 150001) {
    SCOPED_TRACE(limit);
    const std::string direct = FillingWrites(limit, false);
    EXPECT_EQ(direct, FillingWrites(limit, true));
    const std::string written = ReadHostFile("FILE.TXT");
    EXPECT_EQ(static_cast<std::size_t>(limit), written.size());
    EXPECT_TRUE(written == ReadHostFile("PART.TXT"));
    EXPECT_EQ("61 at ", direct.substr(0, 6));
  }
}

// A write of exactly a gathered block's size goes to the host at once, also where it comes first
// into an empty block, in which its bytes would fit: through a part it is not gathered either,
// so a full disk ends it at the same place.
TEST_F(TextFilePartsTest, AWriteOfABlocksSizeGoesToTheHostAtOnceThroughAPartToo) {
  const auto fill = [](bool throughAPart) {
    return RunInChild(
               [throughAPart] {
                 const TextFile file = OpenFileUnder(2, "block.txt", FileMode::Write);
                 const std::string block(kWriteBufferSize, 'b');
                 RuntimeFault fault;
                 try {
                   if (throughAPart) {
                     PartOutput output;
                     const TextFile rows = StartPartOutput(output);
                     WriteText(rows, block);
                     EndLine(rows);
                     while (GatherPartOutput(file, output)) {
                       GatherNextPartWrite(file, output);
                     }
                   } else {
                     WriteText(file, block);
                     EndLine(file);
                   }
                   CloseAllFiles();
                 } catch (const RuntimeFault& raised) {
                   fault = raised;
                   CloseAllFilesAfterFault();
                 }
                 std::printf("%d at %d", fault.faultNumber, fault.location);
                 std::fflush(stdout);
                 return 0;
               },
               {.fileSizeLimit = 1000})
        .output;
  };
  const std::string direct = fill(false);
  EXPECT_EQ("61 at ", direct.substr(0, 6));
  EXPECT_EQ(direct, fill(true));
}

}  // namespace wendrop::platform
