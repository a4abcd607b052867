#include "platform/text_file_parts.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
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
  OpenFile(1, "log.txt", FileMode::Read);
  FileCut cut = CutFromStart(1, readSize);
  FilePart part;
  part.bytes = std::make_unique<char[]>(PartBytesFor(readSize));
  std::vector<CutPart> parts = CutToTheEnd(cut, part);
  CloseFile(1);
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

// A log the host is still writing: a cut at the end of its data gives nothing, a later one reads
// on, and a LF that arrives after its line's CR belongs to that line end.
TEST_F(TextFilePartsTest, ACutReadsOnAfterTheEndOfTheData) {
  WriteHostFile("log.txt", "first\r");
  OpenFile(1, "log.txt", FileMode::Read);
  FileCut cut = CutFromStart(1, 100);
  FilePart part;
  part.bytes = std::make_unique<char[]>(PartBytesFor(100));
  EXPECT_EQ(std::vector<CutPart>{{{"first"}}}, CutToTheEnd(cut, part));
  std::ofstream("log.txt", std::ios::binary | std::ios::app) << "\nsecond\r\n\nthird";
  EXPECT_EQ((std::vector<CutPart>{{{"second", ""}}, {{"third"}}}), CutToTheEnd(cut, part));
  EXPECT_FALSE(CutNextPart(cut, part));
}

// A log the host is still writing: its last line's CR came first, its LF with the next line. In
// a ring of one part the reader waits for the part to come back, and reads on after that.
TEST_F(TextFilePartsTest, LineFeedArrivingAfterItsCarriageReturnIsDropped) {
  WriteHostFile("log.txt", "first\r");
  OpenFile(1, "log.txt", FileMode::Read);
  FileParts parts;
  ASSERT_TRUE(MakeParts(1, parts, 1));
  ASSERT_TRUE(StartReadingInParts(parts));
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
  EXPECT_EQ((std::vector<std::string>{"second", "", "third"}), lines);
  EXPECT_EQ(nullptr, TakeWorkedPart(parts));
  StopReadingInParts(parts);
}

// Whatever the ring's size and the workers' number, every line is read once and the parts come
// back in order: none of the threads waits for another that waits for it.
TEST_F(TextFilePartsTest, EveryRingSizeGivesEveryLineInOrder) {
  std::string log;
  std::vector<std::string> expected;
  for (int line = 0; line < 6000; ++line) {
    expected.push_back(std::string(static_cast<std::size_t>(line % 23), 'x') +
                       std::to_string(line));
    const char* const ends[] = {"\r", "\r\n", "\n", "\r\n", "\n\n"};
    log += expected.back() + ends[line % 5];
    if (line % 5 == 4) {
      expected.emplace_back();  // the second LF ends an empty line
    }
  }
  WriteHostFile("log.txt", log);
  SetPartReadSize(2000);
  for (std::size_t ring = 1; ring <= 7; ++ring) {
    for (const int workers : {1, 3}) {
      SCOPED_TRACE(std::to_string(ring) + " parts, " + std::to_string(workers) + " workers");
      OpenFile(1, "log.txt", FileMode::Read);
      FileParts parts;
      ASSERT_TRUE(MakeParts(1, parts, ring));
      ASSERT_TRUE(StartReadingInParts(parts));
      std::vector<std::vector<std::string>> lines(ring);
      std::vector<std::thread> threads;
      std::atomic<std::uint64_t> partsTakenBack{0};
      for (int worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&parts, &lines, &partsTakenBack] {
          while (FilePart* part = TakePartToWork(parts)) {
            // Every other part is worked late, once the one before it is taken for the
            // hand-over (or a moment has passed, should the hand-over wait for this one), so
            // that the hand-over has to wait for it with the parts before it all free...
            if (part->sequence % 2 == 1) {
              const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
              while (partsTakenBack.load() < part->sequence &&
                     std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::yield();
              }
              std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            lines[part->sequence % lines.size()] = LinesOf(*part);
            FinishPartWork(parts, *part);
          }
        });
      }
      std::vector<std::string> read;
      while (FilePart* part = TakeWorkedPart(parts)) {
        ++partsTakenBack;
        const auto& partLines = lines[part->sequence % lines.size()];
        read.insert(read.end(), partLines.begin(), partLines.end());
        const bool late = part->sequence % 2 == 1;
        ReleasePart(parts, *part);
        if (late) {  // and the next, quick one is worked by the time it asks for it
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      }
      for (std::thread& thread : threads) {
        thread.join();
      }
      StopReadingInParts(parts);
      CloseFile(1);
      EXPECT_TRUE(expected == read) << read.size() << " lines";
    }
  }
  SetPartReadSize(kReadBlockSize);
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
  ASSERT_TRUE(MakeParts(1, parts, 2));
  ASSERT_TRUE(StartReadingInParts(parts));
  FilePart* part = TakePartToWork(parts);
  ASSERT_NE(nullptr, part);
  StopReadingInParts(parts);
  EXPECT_EQ(nullptr, TakePartToWork(parts));
  EXPECT_EQ(nullptr, TakeWorkedPart(parts));
  EXPECT_FALSE(parts.reader.running.joinable());
}

}  // namespace wendrop::platform
