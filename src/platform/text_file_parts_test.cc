#include "platform/text_file_parts.h"

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "platform/text_file_table.h"
#include "scan/byte_search.h"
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

// A part as the cut gave it: its lines and the fault they stop at (0 for none).
struct CutPart {
  std::vector<std::string> lines;
  int faultNumber = 0;
  bool operator==(const CutPart&) const = default;
};

void PrintTo(const CutPart& part, std::ostream* out) {
  *out << ::testing::PrintToString(part.lines);
  if (part.faultNumber != 0) {
    *out << " and fault " << part.faultNumber;
  }
}

// What the cut of the open Read file 1 gives, part after part, until no part follows or the
// data is at its end.
std::vector<CutPart> CutToTheEnd(FileCut& cut, FilePart& part) {
  std::vector<CutPart> parts;
  while (CutNextPart(cut, part)) {
    parts.push_back({LinesOf(part), part.endFault.faultNumber});
    if (part.last) {
      break;
    }
  }
  return parts;
}

std::vector<CutPart> CutWhole(const std::string& bytes, std::size_t readSize) {
  WriteHostFile("log.txt", bytes);
  OpenFileUnder(1, "log.txt", FileMode::Read);
  FileCut cut = CutFromStart(TextFile{1}, readSize);
  FilePart part;
  part.bytes = std::make_unique<char[]>(PartBytesFor(readSize));
  std::vector<CutPart> parts = CutToTheEnd(cut, part);
  CloseFile(TextFile{1});
  return parts;
}

}  // namespace

// A part ends after its last whole line end, a LF or a CR whose next byte has been read, so that
// no line and no CR LF is split between two parts; the line cut short goes on in the next.
TEST_F(TextFilePartsTest, EachPartEndsAfterItsLastWholeLineEnd) {
  const std::string atLimit(kMaxTextLength, 'x');
  const std::string overLimit(kMaxTextLength + 1, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::size_t readSize;
    std::vector<CutPart> parts;
  } cases[] = {
      {"CR LF split between reads", "ab\r\ncd\r\n", 3, {{{"ab"}}, {{"cd"}}}},
      {"a CR waits for the byte after it", "a\rb\r", 2, {{{"a"}}, {{"b"}}}},
      {"LF alone and LF LF", "a\n\nb\n", 100, {{{"a", "", "b"}}}},
      {"the last line unended", "a\r\nlast", 4, {{{"a"}}, {{"last"}}}},
      {"Ctrl-Z ends the last part",
       "a\r\nb\x1a"
       "c\r\n",
       100,
       {{{"a", "b"}}}},
      {"Ctrl-Z in a later read",
       "a\r\nbb\x1a"
       "c\r\n",
       4,
       {{{"a"}}, {{"bb"}}}},
      {"Ctrl-Z first",
       "\x1a"
       "a\r\n",
       100,
       {{}}},
      {"nothing", "", 100, {}},
      {"a line at the limit, across reads",
       "a\n" + atLimit + "\r\nb",
       4096,
       {{{"a"}}, {{atLimit}}, {{"b"}}}},
      {"a line over the limit, across reads",
       "a\n" + overLimit + "\r\nb",
       4096,
       {{{"a"}}, {{}, 15}}},
      {"a line over the limit in one read", "a\n" + overLimit + "\r\nb", 65536, {{{"a"}, 15}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.parts, CutWhole(c.bytes, c.readSize));
  }
}

// Random logs of short and long lines in every kind of line end, cut in reads of sizes around
// the 64-byte blocks the line ends are marked in, with every choice of instructions: the parts'
// lines are the log's lines as the rules define them, and a part read again gives them again.
TEST_F(TextFilePartsTest, PartsGiveTheLinesOfTheRulesWithEveryReadSizeAndScan) {
  std::uint32_t seed = 99;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  const char* const ends[] = {"\r", "\n", "\r\n", "\n\n", "\r\r\n"};
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    const std::size_t count = next(60) + 1;
    for (std::size_t line = 0; line < count; ++line) {
      bytes.append(next(6) == 0 ? next(400) : next(90), static_cast<char>('a' + line % 26));
      bytes += ends[next(5)];
    }
    // By the rules: a CR, a CR LF or a LF ends each line.
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] != '\r' && bytes[at] != '\n') {
        lines.back() += bytes[at];
        continue;
      }
      if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
        ++at;
      }
      lines.emplace_back();
    }
    lines.pop_back();  // the text ends with a line end
    for (const scan::Instructions instructions :
         {scan::Instructions::Plain, scan::Instructions::Sse2, scan::Instructions::Avx2}) {
      scan::ChooseInstructions(instructions);
      for (const std::size_t readSize : {1, 5, 63, 64, 65, 127, 129, 1000, 70000}) {
        SCOPED_TRACE(testing::Message()
                     << "round " << round << ", instructions " << static_cast<int>(instructions)
                     << ", read size " << readSize);
        std::vector<std::string> read;
        std::vector<std::string> again;
        WriteHostFile("log.txt", bytes);
        OpenFileUnder(1, "log.txt", FileMode::Read);
        FileCut cut = CutFromStart(TextFile{1}, readSize);
        FilePart part;
        part.bytes = std::make_unique<char[]>(PartBytesFor(readSize));
        while (CutNextPart(cut, part)) {
          const std::vector<std::string> partLines = LinesOf(part);
          read.insert(read.end(), partLines.begin(), partLines.end());
          RewindPart(part);
          const std::vector<std::string> partAgain = LinesOf(part);
          again.insert(again.end(), partAgain.begin(), partAgain.end());
        }
        CloseFile(TextFile{1});
        ASSERT_EQ(lines, read);
        ASSERT_EQ(lines, again);
      }
    }
  }
  scan::ChooseInstructions(scan::WidestInstructions());
}

// A log the host is still writing: a cut at the end of its data gives nothing, a later one reads
// on, and a LF that arrives after its line's CR belongs to that line end.
TEST_F(TextFilePartsTest, ACutReadsOnAfterTheEndOfTheData) {
  WriteHostFile("log.txt", "first\r");
  OpenFileUnder(1, "log.txt", FileMode::Read);
  FileCut cut = CutFromStart(TextFile{1}, 100);
  FilePart part;
  part.bytes = std::make_unique<char[]>(PartBytesFor(100));
  EXPECT_EQ(std::vector<CutPart>{{{"first"}}}, CutToTheEnd(cut, part));
  std::ofstream("log.txt", std::ios::binary | std::ios::app) << "\nsecond\r\n\nthird";
  EXPECT_EQ((std::vector<CutPart>{{{"second", ""}}, {{"third"}}}), CutToTheEnd(cut, part));
  EXPECT_FALSE(CutNextPart(cut, part));
}

}  // namespace wendrop::platform
