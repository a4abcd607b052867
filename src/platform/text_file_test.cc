#include "platform/text_file.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/number_field.h"
#include "platform/text_file_parts.h"
#include "platform/text_file_table.h"
#include "test_support.h"

namespace wendrop::platform {

using TextFileTest = TempDirTest;

namespace {

// Every line of a file, read as texts or as views.
std::vector<std::string> ReadAllLines(const std::string& name, bool asViews = false) {
  const TextFile in = OpenFile(name, FileMode::Read);
  std::vector<std::string> lines;
  while (!AtEndOfFile(in)) {
    lines.push_back(asViews ? std::string(ReadLineView(in)) : ReadLine(in));
  }
  CloseFile(in);
  return lines;
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) {
    repeated += text;
  }
  return repeated;
}

// The letter changes with the length, so a line cut short or joined to its neighbour shows in the
// comparison: length 1 is "b", length 25 is all "z", and length 26 starts again at "a".
// EveryLengthLines must follow the same formula, as it gives the lines expected from this text.
std::string EveryLengthText() {
  std::string text;
  for (std::size_t length = 0; length <= 140; ++length) {
    text += std::string(length, static_cast<char>('a' + length % 26)) + "\r\n";
  }
  return text;
}

std::vector<std::string> EveryLengthLines() {
  std::vector<std::string> lines;
  for (std::size_t length = 0; length <= 140; ++length) {
    lines.emplace_back(length, static_cast<char>('a' + length % 26));
  }
  return lines;
}

// As many items as a row holds, of every kind, fields of every width among them.
std::vector<LineItem> ManyItems() {
  std::vector<LineItem> items;
  for (int i = 0; i < static_cast<int>(kMostLineItems); ++i) {
    // Even places are fields and odd ones texts, empty at 3, 9 and so on. The values start
    // negative and soon outgrow the three-digit pattern: place 0 gives -900, place 2 gives 8 * 37
    // - 900 = -604, and place 4 gives 1468.
    items.push_back(i % 2 == 0 ? FieldItem(i * 4, "###", i * i * i * 37 - 900)
                               : TextItem(0, i % 3 == 0 ? "" : "ab"));
  }
  return items;
}

std::string WrittenBy(const std::function<void(TextFile)>& writes) {
  const TextFile out = OpenFile("out.txt", FileMode::Write);
  writes(out);
  CloseFile(out);
  return ReadHostFile("OUT.TXT");  // created under the upper-cased name
}

}  // namespace

TEST_F(TextFileTest, LineEndsAndEndOfText) {
  using Lines = std::vector<std::string>;
  // Long lines up to a last CR that is the last byte of the first block, its LF the next.
  std::string crAtBlockEnd;
  Lines crAtBlockEndLines;
  while (kReadBlockSize - crAtBlockEnd.size() - 1 > 30000) {
    crAtBlockEnd += std::string(30000, 'x') + "\r\n";
    crAtBlockEndLines.emplace_back(30000, 'x');
  }
  const std::string lastOfBlock(kReadBlockSize - crAtBlockEnd.size() - 1, 'z');
  crAtBlockEnd += lastOfBlock + "\r\nlast";
  ASSERT_EQ('\r', crAtBlockEnd[kReadBlockSize - 1]);
  crAtBlockEndLines.insert(crAtBlockEndLines.end(), {lastOfBlock, "last"});
  const std::string blockRest(kReadBlockSize % 3, 'b');  // fills the first block up
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"LF alone", "one\ntwo\n", {"one", "two"}},
      {"each end once", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"LF LF is an empty line", "a\n\nb\n\n", {"a", "", "b", ""}},
      {"a LF after a CR belongs to it", "a\r\n\nb\r\r\nc", {"a", "", "b", "", "c"}},
      {"LF CR is two ends", "\n\r", {"", ""}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"last line without an end", "a\r\nlast", {"a", "last"}},
      {"empty line", "\r\n", {""}},
      {"tab and NUL are kept", std::string("a\tb\0c\r\n", 7), {std::string("a\tb\0c", 5)}},
      {"Ctrl-Z ends the text",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"Ctrl-Z after a LF",
       "a\n\x1a"
       "c\n",
       {"a"}},
      {"Ctrl-Z first",
       "\x1a"
       "a\r\n",
       {}},
      {"empty file", "", {}},
      {"CR LF across a block end", crAtBlockEnd, crAtBlockEndLines},
      {"lines of every length up to 140", EveryLengthText(), EveryLengthLines()},
      // The last block is 4 bytes long; behind them lie CRs of the block before.
      {"a short last block", Repeated("a\r\n", kReadBlockSize / 3) + blockRest + "tail",
       [&blockRest] {
         Lines lines(kReadBlockSize / 3, "a");
         lines.push_back(blockRest + "tail");
         return lines;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile("in.txt", c.bytes);
    EXPECT_EQ(c.lines, ReadAllLines("in.txt"));
    EXPECT_EQ(c.lines, ReadAllLines("in.txt", true));
  }
}

// A line end at the edge of a block, CR LF, CR or LF, and more than a block of other lines
// behind it: a reader that read the next block before handing the line out would find those
// lines' bytes where the line was.
TEST_F(TextFileTest, ALineEndAtTheBlockEdgeKeepsItsLine) {
  for (const std::size_t endAt : {kReadBlockSize - 1, kReadBlockSize, kReadBlockSize + 1}) {
    for (const char* lineEnd : {"\r\n", "\r", "\n"}) {
      SCOPED_TRACE(std::to_string(endAt) + (lineEnd[0] == '\n'   ? " LF"
                                            : lineEnd[1] == '\n' ? " CR LF"
                                                                 : " CR"));
      std::string bytes;
      std::vector<std::string> lines;
      while (endAt - bytes.size() > 30000) {
        lines.emplace_back(29998, 'a');
        bytes += lines.back() + "\r\n";
      }
      lines.emplace_back(endAt - bytes.size(), 'z');
      bytes += lines.back() + lineEnd;
      while (bytes.size() < endAt + 2 * kReadBlockSize) {
        lines.emplace_back(777, 'q');
        bytes += lines.back() + "\r\n";
      }
      ASSERT_EQ(lineEnd[0], bytes[endAt]);
      WriteHostFile("in.txt", bytes);
      EXPECT_EQ(lines, ReadAllLines("in.txt"));
      EXPECT_EQ(lines, ReadAllLines("in.txt", true));
    }
  }
}

TEST_F(TextFileTest, ReadingPastTheEndIsFault62AndKeepsFailing) {
  WriteHostFile("in.txt", "a\r\n\x1a");
  OpenFileUnder(1, "in.txt", FileMode::Read);
  EXPECT_EQ("a", ReadLine(TextFile{1}));
  EXPECT_TRUE(AtEndOfFile(TextFile{1}));
  EXPECT_EQ(62, FaultNumberOf([] { ReadLine(TextFile{1}); }));
  EXPECT_EQ(62, FaultNumberOf([] { ReadLine(TextFile{1}); }));
  EXPECT_TRUE(AtEndOfFile(TextFile{1}));
}

TEST_F(TextFileTest, LongestLineIsReadWhole) {
  const std::string longest(32750, 'x');
  WriteHostFile("in.txt", longest + "\r\n" + longest + "\n" + longest + "y\n");
  OpenFileUnder(1, "in.txt", FileMode::Read);
  EXPECT_EQ(longest, ReadLine(TextFile{1}));
  EXPECT_EQ(longest, ReadLine(TextFile{1}));
  EXPECT_EQ(15, FaultNumberOf([] { ReadLine(TextFile{1}); }));
}

TEST_F(TextFileTest, ModesOnAbsentFiles) {
  EXPECT_EQ(53, FaultNumberOf([] { OpenFileUnder(1, "none.txt", FileMode::Read); }));
  EXPECT_FALSE(HostFileExists("NONE.TXT"));
  for (const FileMode mode : {FileMode::Write, FileMode::Append, FileMode::Probe}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ForgetFilesKeptFromCutting();  // each open a run of its own
    OpenFileUnder(1, "new.txt", mode);
    EXPECT_EQ(0, FileLength(TextFile{1}));
    const FileIdentity created = IdentityOfFile(TextFile{1});
    CloseFile(TextFile{1});
    EXPECT_EQ("", ReadHostFile("NEW.TXT"));  // created under the upper-cased name
    DeleteFile("NEW.TXT", created);
  }
  EXPECT_EQ(76, FaultNumberOf([] { OpenFileUnder(1, "nodir\\new.txt", FileMode::Write); }));
  EXPECT_EQ(76, FaultNumberOf([] { OpenFileUnder(1, "nodir\\old.txt", FileMode::Read); }));
}

TEST_F(TextFileTest, ModesOnExistingFiles) {
  WriteHostFile("old.txt", "old bytes\r\n");
  OpenFileUnder(1, "OLD.TXT", FileMode::Probe);
  EXPECT_EQ(11, FileLength(TextFile{1}));
  EXPECT_EQ(54, FaultNumberOf([] { ReadLine(TextFile{1}); }));
  EXPECT_EQ(54, FaultNumberOf([] { WriteText(TextFile{1}, "x"); }));
  CloseFile(TextFile{1});
  EXPECT_EQ("old bytes\r\n", ReadHostFile("old.txt"));

  OpenFileUnder(1, "OLD.TXT", FileMode::Read);
  EXPECT_EQ(54, FaultNumberOf([] { WriteText(TextFile{1}, "x"); }));
  CloseFile(TextFile{1});

  ForgetFilesKeptFromCutting();  // as a run that has not read it
  OpenFileUnder(2, "old.txt", FileMode::Write);
  EXPECT_EQ(0, FileLength(TextFile{2}));
  EXPECT_EQ(54, FaultNumberOf([] { AtEndOfFile(TextFile{2}); }));
  WriteText(TextFile{2}, "new");
  CloseFile(TextFile{2});
  EXPECT_EQ("new", ReadHostFile("old.txt"));
}

// The file is cut at the Ctrl-Z, so the bytes it hid never come back into view.
TEST_F(TextFileTest, AppendWritesOverTheFirstCtrlZNearTheEndAndCutsThere) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"no Ctrl-Z", "log\r\n", "log\r\nXY"},
      {"ends in Ctrl-Z", "log\r\n\x1a", "log\r\nXY"},
      {"first of several", "log\x1a\x1a\x1a\x1a", "logXY"},
      {"Ctrl-Z too far back", "\x1a" + std::string(300, 'a'),
       "\x1a" + std::string(300, 'a') + "XY"},
      {"Ctrl-Z just inside", "\x1a" + std::string(255, 'a'), "XY"},
      {"hidden bytes after it", std::string(100, 'x') + "\x1a" + std::string(255, 'y'),
       std::string(100, 'x') + "XY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile("log.txt", c.before);
    OpenFileUnder(1, "log.txt", FileMode::Append);
    WriteText(TextFile{1}, "XY");
    CloseFile(TextFile{1});
    EXPECT_EQ(c.after, ReadHostFile("log.txt"));
  }
}

// A Write open cuts no file that the run reads or keeps, by whatever name it reaches it: the
// open is fault 75 and the file keeps every byte.
TEST_F(TextFileTest, WriteRefusesToCutAFileReadOpenOrKept) {
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* written;  // opened in Write mode
    const char* hostName;
    int faultNumber;
  } cases[] = {
      {"a file read and closed", [] { ReadAllLines("kept.txt"); }, "KEPT.TXT", "kept.txt", 75},
      {"the same file by another name",
       [] {
         ReadAllLines("kept.txt");
         std::filesystem::create_hard_link("kept.txt", "other.txt");
       },
       "OTHER.TXT", "other.txt", 75},
      {"a file open under another number", [] { OpenFileUnder(3, "kept.txt", FileMode::Probe); },
       "kept.txt", "kept.txt", 75},
      // Refused at once, not after waiting for the lock that the run itself holds.
      {"a file written under another number",
       [] { OpenFileUnder(3, "kept.txt", FileMode::Append); }, "kept.txt", "kept.txt", 75},
      {"a file named kept", [] { KeepFromCutting("KEPT.TXT"); }, "kept.txt", "kept.txt", 75},
      {"a file named kept, made after the naming",
       [] {
         std::filesystem::remove("kept.txt");
         KeepFromCutting("later.txt");
         WriteHostFile("LATER.TXT", "kept\r\n");
       },
       "later.txt", "LATER.TXT", 75},
      {"another file", [] { ReadAllLines("kept.txt"); }, "new.txt", "NEW.TXT", 0},
      {"a file read, then forgotten",
       [] {
         ReadAllLines("kept.txt");
         ForgetFilesKeptFromCutting();
       },
       "kept.txt", "kept.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseAllFiles();
    ForgetFilesKeptFromCutting();
    std::filesystem::remove("other.txt");  // a second name would keep it from root's cut
    WriteHostFile("kept.txt", "kept\r\n");
    c.prepare();
    EXPECT_EQ(c.faultNumber, FaultNumberOf([&c] { OpenFileUnder(2, c.written, FileMode::Write); }));
    EXPECT_EQ(c.faultNumber == 0 ? "" : "kept\r\n", ReadHostFile(c.hostName));
    CloseAllFiles();
    EXPECT_EQ(0, FaultNumberOf([] { OpenFileUnder(2, "x.txt", FileMode::Probe); }));  // number free
  }
  // Appending cuts nothing: the error log, which the bulletin's cut keeps by name, is appended to.
  ForgetFilesKeptFromCutting();
  WriteHostFile("log.txt", "entry\r\n");
  KeepFromCutting("log.txt");
  OpenFileUnder(1, "log.txt", FileMode::Append);
  WriteText(TextFile{1}, "next");
  CloseFile(TextFile{1});
  EXPECT_EQ("entry\r\nnext", ReadHostFile("log.txt"));
}

// The error log, appended to after the fault handler has closed every file, may be none of the
// run's other files, whatever name reaches it: not one the run reads or has open, nor one it
// has written. Such an open is fault 75 and leaves every byte, the closing Ctrl-Z too.
TEST_F(TextFileTest, AppendRefusesAFileTheRunReadsOrWrites) {
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* appended;  // opened in Append mode
    int faultNumber;
    const char* usedAfter;  // what the file the run uses holds then
  } cases[] = {
      {"a file read and closed", [] { ReadAllLines("used.txt"); }, "used.txt", 75, "rows\r\n\x1a"},
      {"a file open under another number", [] { OpenFileUnder(3, "used.txt", FileMode::Probe); },
       "used.txt", 75, "rows\r\n\x1a"},
      {"a file written and closed",
       [] {
         OpenFileUnder(3, "used.txt", FileMode::Write);
         WriteText(TextFile{3}, "rows\r\n\x1a");
         CloseFile(TextFile{3});
       },
       "used.txt", 75, "rows\r\n\x1a"},
      {"a file read, by another name",
       [] {
         ReadAllLines("used.txt");
         std::filesystem::create_hard_link("used.txt", "other.txt");
       },
       "other.txt", 75, "rows\r\n\x1a"},
      {"a file only named kept from cutting", [] { KeepFromCutting("used.txt"); }, "used.txt", 0,
       "rows\r\nentry"},
      {"another file", [] { ReadAllLines("used.txt"); }, "new.txt", 0, "rows\r\n\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseAllFiles();
    ForgetFilesKeptFromCutting();
    std::filesystem::remove("other.txt");
    WriteHostFile("used.txt", "rows\r\n\x1a");
    c.prepare();
    EXPECT_EQ(c.faultNumber, FaultNumberOf([&c] {
                OpenFileUnder(2, c.appended, FileMode::Append);
                WriteText(TextFile{2}, "entry");
                CloseFile(TextFile{2});
              }));
    EXPECT_EQ(c.usedAfter, ReadHostFile("used.txt"));
    EXPECT_EQ(0, FaultNumberOf([] { OpenFileUnder(2, "x.txt", FileMode::Probe); }));  // number free
  }
}

TEST_F(TextFileTest, ReadOnlyFilesRefuseWritingWithFault75) {
  WriteHostFile("ro.txt", "keep\r\n");
  MakeReadOnly("ro.txt");
  for (const FileMode mode : {FileMode::Write, FileMode::Append}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(75, FaultNumberOf([mode] { OpenFileUnder(1, "ro.txt", mode); }));
    EXPECT_EQ(0, FaultNumberOf([] { OpenFileUnder(1, "x.txt", FileMode::Probe); }));  // number free
    CloseFile(TextFile{1});
  }
  OpenFileUnder(1, "ro.txt", FileMode::Probe);  // falls back to reading only
  EXPECT_EQ(6, FileLength(TextFile{1}));
  const FileIdentity measured = IdentityOfFile(TextFile{1});
  CloseFile(TextFile{1});
  EXPECT_EQ(75, FaultNumberOf([&measured] { DeleteFile("ro.txt", measured); }));
  EXPECT_EQ("keep\r\n", ReadHostFile("ro.txt"));
}

TEST_F(TextFileTest, DirectoriesAndBadNamesAndNumbers) {
  MakeHostDirectory("adir");
  EXPECT_EQ(75, FaultNumberOf([] { OpenFileUnder(1, "adir", FileMode::Read); }));
  EXPECT_EQ(75, FaultNumberOf([] { OpenFileUnder(1, "adir", FileMode::Write); }));
  EXPECT_EQ(64, FaultNumberOf([] { OpenFileUnder(1, "", FileMode::Probe); }));
  EXPECT_EQ(64, FaultNumberOf([] { OpenFileUnder(1, "*.txt", FileMode::Probe); }));
  EXPECT_EQ(64, FaultNumberOf([] { OpenFileUnder(1, "a?.txt", FileMode::Probe); }));
  OpenFileUnder(1, "a.txt", FileMode::Write);
  EXPECT_EQ(55, FaultNumberOf([] { OpenFileUnder(1, "b.txt", FileMode::Write); }));
  CloseAllFiles();
  EXPECT_EQ(52, FaultNumberOf([] { CloseFile(TextFile{1}); }));
  EXPECT_EQ(52, FaultNumberOf([] { ReadLine(TextFile{1}); }));
  EXPECT_EQ(52, FaultNumberOf([] { WriteText(TextFile{2}, "x"); }));
  EXPECT_EQ(52, FaultNumberOf([] { FileLength(TextFile{3}); }));
}

TEST_F(TextFileTest, FileNumbersRunFrom1To255) {
  const struct {
    int fileNumber;
    int faultNumber;
  } cases[] = {{-1, 52}, {0, 52}, {1, 0}, {2, 0}, {255, 0}, {256, 52}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileNumber);
    EXPECT_EQ(c.faultNumber, FaultNumberOf([&c] {
                OpenFileUnder(c.fileNumber, "f.txt", FileMode::Write);
                WriteText(TextFile{c.fileNumber}, "x");
                CloseFile(TextFile{c.fileNumber});
              }));
  }
}

// OpenFile gives each file the lowest number free, as DOS gives a program its next file number;
// with all 255 in use the next open is fault 67 and makes no file.
TEST_F(TextFileTest, OpenFileTakesTheLowestNumberFree) {
  EXPECT_EQ(1, OpenFile("a.txt", FileMode::Write).number);
  EXPECT_EQ(2, OpenFile("b.txt", FileMode::Write).number);
  CloseFile(TextFile{1});
  EXPECT_EQ(1, OpenFile("c.txt", FileMode::Write).number);
  for (int number = 3; number <= kHighestFileNumber; ++number) {
    EXPECT_EQ(number, OpenFile("f" + std::to_string(number) + ".txt", FileMode::Probe).number);
  }
  EXPECT_EQ(67, FaultNumberOf([] { OpenFile("x.txt", FileMode::Probe); }));
  EXPECT_FALSE(HostFileExists("X.TXT"));
  CloseAllFiles();
  EXPECT_EQ(1, OpenFile("x.txt", FileMode::Probe).number);
}

TEST_F(TextFileTest, TabToPadsOrBreaksTheLine) {
  const struct {
    const char* name;
    std::function<void(TextFile)> writes;
    std::string bytes;
  } cases[] = {
      {"after 10 bytes",
       [](TextFile out) {
         WriteText(out, "0123456789");
         TabTo(out, 13);
         WriteText(out, "x");
       },
       "0123456789  x"},
      {"after exactly 12",
       [](TextFile out) {
         WriteText(out, "012345678901");
         TabTo(out, 13);
         WriteText(out, "x");
       },
       "012345678901x"},
      {"after 20 bytes",
       [](TextFile out) {
         WriteText(out, std::string(20, 'a'));
         TabTo(out, 13);
         WriteText(out, "x");
       },
       std::string(20, 'a') + "\r\n" + std::string(12, ' ') + "x"},
      {"TabTo(TextFile{0}) on text ends the line",
       [](TextFile out) {
         WriteText(out, "a");
         TabTo(out, 0);
         WriteText(out, "b");
       },
       "a\r\nb"},
      {"TabTo(TextFile{0}) at the start",
       [](TextFile out) {
         TabTo(out, 0);
         WriteText(out, "b");
       },
       "b"},
      {"256 is the last column",
       [](TextFile out) {
         WriteText(out, "a");
         TabTo(out, 256);
         WriteText(out, "x");
       },
       "a" + std::string(254, ' ') + "x"},
      {"past 256 counts as 1",
       [](TextFile out) {
         WriteText(out, "a");
         TabTo(out, 257);
       },
       "a\r\n"},
      {"EndLine resets the column",
       [](TextFile out) {
         WriteText(out, "abc");
         EndLine(out);
         TabTo(out, 3);
       },
       "abc\r\n  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bytes, WrittenBy(c.writes));
  }
}

// A row written in one call must be byte for byte what TabTo and WriteText give item by item,
// wherever the line stands and however full the output is.
TEST_F(TextFileTest, WriteItemsWritesWhatTabToAndWriteTextWould) {
  const std::string wide(kWriteBufferSize + 1000, 'w');  // wider than the gathered output
  const struct {
    const char* name;
    std::string before;  // written first, on the same line
    std::vector<LineItem> items;
  } cases[] = {
      {"a row",
       "",
       {TextItem(0, " @X0B"), FieldItem(0, "###", 7), TextItem(12, "Jane Doe"),
        FieldItem(20, "#####", 115200), TextItem(30, "x")}},
      {"a text past its tab breaks the line", "", {TextItem(0, "0123456789"), TextItem(5, "x")}},
      {"from a column already past the first tab", "abcdef", {TextItem(3, "x"), TextItem(9, "y")}},
      {"negative and wide fields", "", {FieldItem(0, "###", -5), FieldItem(4, "#", -100)}},
      {"tab 0 pads nothing", "ab", {TextItem(0, "c"), FieldItem(0, "##", 3)}},
      {"empty items", "", {TextItem(0, ""), TextItem(4, ""), TextItem(0, "z")}},
      {"the output fills up in the middle",
       std::string(kWriteBufferSize - 6, 'f'),
       {TextItem(0, "0123456789"), TextItem(0, "abc")}},
      {"an item wider than the output", "", {TextItem(3, "a"), TextItem(5, wide)}},
      {"as many items as a row holds", "", ManyItems()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string itemByItem = WrittenBy([&c](TextFile out) {
      WriteText(out, c.before);
      for (const LineItem& item : c.items) {
        if (item.tabColumn != 0) {
          TabTo(out, item.tabColumn);
        }
        WriteText(out, item.fieldPattern.empty()
                           ? std::string(item.text)
                           : FormatNumberField(item.fieldPattern, item.fieldValue));
      }
      TabTo(out, 60);
      WriteText(out, "!");
    });
    const std::string inOneCall = WrittenBy([&c](TextFile out) {
      WriteText(out, c.before);
      WriteItems(out, c.items);
      TabTo(out, 60);  // from the column the items left
      WriteText(out, "!");
    });
    EXPECT_EQ(itemByItem, inOneCall);
  }
  EXPECT_EQ(" @X0B  7   Jane Doe%115200   x\r\n", WrittenBy([](TextFile out) {
              const LineItem row[] = {TextItem(0, " @X0B"), FieldItem(0, "###", 7),
                                      TextItem(12, "Jane Doe"), FieldItem(20, "#####", 115200),
                                      TextItem(30, "x")};
              WriteItems(out, row);
              EndLine(out);
            }));
  EXPECT_EQ(5, FaultNumberOf([] {
              OpenFileUnder(2, "out.txt", FileMode::Write);
              const LineItem bad[] = {FieldItem(0, "#x", 1)};
              WriteItems(TextFile{2}, bad);
            }));
  EXPECT_EQ(5, FaultNumberOf([] {
              const std::vector<LineItem> tooMany(kMostLineItems + 1, TextItem(0, "a"));
              WriteItems(TextFile{2}, tooMany);
            }));
  CloseAllFiles();
  // A bad pattern late in the row leaves nothing of the row written, and the column as it was.
  OpenFileUnder(2, "out.txt", FileMode::Write);
  WriteText(TextFile{2}, "before");
  EXPECT_EQ(
      5, FaultNumberOf([] {
        const LineItem bad[] = {TextItem(0, "abc"), FieldItem(10, "##", 1), FieldItem(0, "#x", 1)};
        WriteItems(TextFile{2}, bad);
      }));
  TabTo(TextFile{2}, 9);
  WriteText(TextFile{2}, "!");
  CloseFile(TextFile{2});
  EXPECT_EQ("before  !", ReadHostFile("OUT.TXT"));
}

// A row laid out by its caller goes in as the writes of its items and line end, whether it is
// handed over whole (WriteFormedRow) or laid out in the room the output gives (FormedRowRoom):
// in a part's output the same bytes and the same writes, each with its column after it, its line
// and the places it would raise from; in a file the same bytes, also where the gathered output
// fills up in the row or in its line end, where no room is given.
TEST_F(TextFileTest, WriteFormedRowMakesTheWritesOfItsItemsAndLineEnd) {
  const std::vector<LineItem> rows[] = {
      {TextItem(2, "@X0B"), FieldItem(0, "###", 7), TextItem(12, "Jane Doe"), TextItem(20, "x")},
      {TextItem(2, "@X0F"), FieldItem(0, "###", -12345), TextItem(12, "Jane"), TextItem(30, "y")},
      {TextItem(0, "0123456789"), TextItem(5, "x"), TextItem(3, "z")},
      {TextItem(0, "")},
  };
  // Lays the row out as its caller would: in the room given, or whole when none is.
  const auto writeFormed = [](TextFile file, const FormedRow& row, std::size_t size, bool inRoom) {
    char* const room = inRoom ? FormedRowRoom(file) : nullptr;
    if (room == nullptr) {
      WriteFormedRow(file, row, size);
      return;
    }
    std::memcpy(room, row.data(), row.size());
    const std::size_t lastLineEnd = std::string_view(row.data(), size).rfind('\n');
    FormedRowWritten(file, size, lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1);
  };
  for (const auto& items : rows) {
    SCOPED_TRACE(items[0].text);
    FormedRow row;
    std::size_t size = 0;
    // Into an empty output, which gives no room, and into one with room left after a line;
    // each row marked for a line of its own.
    for (const bool afterALine : {false, true}) {
      for (const bool inRoom : {false, true}) {
        PartOutput itemized;
        PartOutput formed;
        const TextFile itemizedFile = StartPartOutput(itemized);
        const TextFile formedFile = StartPartOutput(formed);
        if (afterALine) {
          for (const TextFile file : {itemizedFile, formedFile}) {
            WriteText(file, "before");
            EndLine(file);
          }
        }
        EXPECT_EQ(afterALine, FormedRowRoom(formedFile) != nullptr);
        MarkPartOutput(itemized, 3);
        MarkPartOutput(formed, 3);
        const std::size_t start = itemized.gathered;
        WriteItems(itemizedFile, items);
        EndLine(itemizedFile);
        size = itemized.gathered - start - 2;
        row.fill('#');
        std::memcpy(row.data(), itemized.bytes.get() + start, size);
        writeFormed(formedFile, row, size, inRoom);
        ASSERT_EQ(itemized.gathered, formed.gathered);
        EXPECT_EQ(itemized.size, formed.size);
        EXPECT_EQ(itemized.column, formed.column);
        EXPECT_EQ(0, std::memcmp(itemized.bytes.get(), formed.bytes.get(), itemized.gathered));
        ASSERT_EQ(itemized.writes.size(), formed.writes.size());
        for (std::size_t i = 0; i < itemized.writes.size(); ++i) {
          EXPECT_EQ(itemized.writes[i].end, formed.writes[i].end);
          EXPECT_EQ(itemized.writes[i].column, formed.writes[i].column);
          EXPECT_EQ(itemized.writes[i].line, formed.writes[i].line);
          EXPECT_EQ(itemized.writes[i].roomLocation, formed.writes[i].roomLocation);
          EXPECT_EQ(itemized.writes[i].directLocation, formed.writes[i].directLocation);
        }
      }
    }
    for (std::size_t before = kWriteBufferSize - 140; before <= kWriteBufferSize; before += 3) {
      const auto writeRow = [&](int form) {
        return WrittenBy([&](TextFile out) {
          WriteText(out, std::string(before, 'b'));
          EndLine(out);
          if (form > 0) {
            writeFormed(out, row, size, form == 2);
          } else {
            WriteItems(out, items);
            EndLine(out);
          }
          TabTo(out, 9);
          WriteText(out, "!");
        });
      };
      const std::string itemized = writeRow(0);
      EXPECT_TRUE(itemized == writeRow(1)) << before;
      EXPECT_TRUE(itemized == writeRow(2)) << before;
    }
  }
}

// Every host looks a name up as DOS does: each part without the blanks and dots at its end, a
// part of dots alone as it is. The file is read, created and deleted under the one name, and a
// part that the rule leaves empty is a bad name, which nothing is created for.
TEST_F(TextFileTest, EachPartOfANameLosesTheBlanksAndDotsAtItsEnd) {
  WriteHostFile("sub/file.txt", "found\r\n");
  const auto namesIn = [](const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const char* found[] = {
      "SUB\\FILE.TXT ",    "sub\\file.txt.",       "SUB\\FILE.TXT . .",        "SUB \\FILE.TXT",
      "sub. ./file.txt  ", ".\\SUB\\.\\FILE.TXT ", "SUB\\..\\SUB .\\FILE.TXT",
  };
  for (const char* name : found) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::vector<std::string>{"found"}, ReadAllLines(name));
  }
  OpenFileUnder(2, "sub\\new.txt. ", FileMode::Write);
  CloseFile(TextFile{2});
  EXPECT_EQ((std::vector<std::string>{"NEW.TXT", "file.txt"}), namesIn("sub"));
  DeleteFile("SUB\\NEW.TXT .", IdentityOfHostFile("sub\\new.txt"));
  EXPECT_EQ(std::vector<std::string>{"file.txt"}, namesIn("sub"));
  const std::vector<std::string> before = namesIn(".");
  for (const char* name : {" ", "SUB\\ \\FILE.TXT", "SUB\\ .", ". .", "SUB\\.. \\FILE.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(64, FaultNumberOf([name] { OpenFileUnder(1, name, FileMode::Probe); }));
    EXPECT_EQ("a part of the name is empty without the blanks and dots at its end",
              LastFileFault().reason);
  }
  EXPECT_EQ(before, namesIn("."));
}

// Only the one file named goes: no name stands for a pattern or a directory's files.
TEST_F(TextFileTest, DeleteFileRemovesTheOneFileNamedAndNothingElse) {
  WriteHostFile("d/a.txt", "");
  WriteHostFile("d/b.txt", "");
  WriteHostFile("d/sub/keep.txt", "");
  DeleteFile("D\\A.TXT", IdentityOfHostFile("D\\A.TXT"));
  EXPECT_FALSE(HostFileExists("d/a.txt"));
  // The first name is fault 53 because the file was deleted just above, so this list depends on
  // that call. An empty name is fault 5 here, but 64 when opened.
  const struct {
    const char* name;
    int faultNumber;
  } refused[] = {
      {"d\\a.txt", 53}, {"nodir\\a.txt", 76}, {"", 5},         {"d\\*.TXT", 64},
      {"d\\?.txt", 64}, {"d\\", 75},          {"d/", 75},      {"d", 75},
      {"d\\sub", 75},   {"cfg:", 53},         {"d\\old:", 53},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.faultNumber, FaultNumberOf([&c] { DeleteFile(c.name, FileIdentity{}); }));
  }
  EXPECT_TRUE(HostFileExists("d/b.txt"));
  EXPECT_TRUE(HostFileExists("d/sub/keep.txt"));
}

// A name deleted after it was measured must still be the file measured: one that names another
// file by then, put in its place or not, stays with its bytes.
TEST_F(TextFileTest, DeleteFileLeavesANameThatIsNoLongerTheFileMeasured) {
  WriteHostFile("measured.txt", "");
  const FileIdentity measured = IdentityOfHostFile("measured.txt");
  WriteHostFile("other.txt", "the sysop's");
  DeleteFile("other.txt", measured);
  // The replacement is written while the measured file still exists, so the two are different
  // files to the host at the same time. Deleting the old one first could let a file system give
  // its number to the new one.
  WriteHostFile("new.txt", "put in its place");
  std::filesystem::rename("new.txt", "measured.txt");
  DeleteFile("measured.txt", measured);
  EXPECT_EQ("the sysop's", ReadHostFile("other.txt"));
  EXPECT_EQ("put in its place", ReadHostFile("measured.txt"));
  // With a fresh identity the same name is deleted, which shows that the mismatch alone kept it
  // before.
  DeleteFile("measured.txt", IdentityOfHostFile("measured.txt"));
  EXPECT_FALSE(HostFileExists("measured.txt"));
}

}  // namespace wendrop::platform
