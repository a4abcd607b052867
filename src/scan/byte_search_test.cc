#include "scan/byte_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace wendrop::scan {

namespace {

// Lengths past two 64-byte steps, so that every form meets its block edges from both sides.
constexpr std::size_t kLongest = 140;

// The runs of bytes other than `delimiter`, found one at a time: the definition of a split.
std::vector<std::string_view> RunsOf(std::string_view text, char delimiter) {
  std::vector<std::string_view> runs;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = text.find_first_not_of(delimiter, at);
    if (start == std::string_view::npos) {
      break;
    }
    const std::size_t end = std::min(text.find(delimiter, start), text.size());
    runs.push_back(text.substr(start, end - start));
    at = end;
  }
  return runs;
}

// Splits with the fast and the plain form into `slots` runs and checks both against the
// definition, place and size of each run.
void ExpectSplit(std::string_view text, char delimiter, std::size_t slots) {
  std::vector<std::string_view> expected = RunsOf(text, delimiter);
  expected.resize(std::min(expected.size(), slots));
  for (const bool fast : {true, false}) {
    std::vector<ByteRun> runs(slots);
    const std::size_t count =
        fast ? SplitAtByte(text, delimiter, runs) : plain::SplitAtByte(text, delimiter, runs);
    ASSERT_EQ(expected.size(), count) << (fast ? "fast" : "plain");
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(expected[i].data(), runs[i].data) << (fast ? "fast " : "plain ") << i;
      ASSERT_EQ(expected[i].size(), runs[i].size) << (fast ? "fast " : "plain ") << i;
    }
  }
}

}  // namespace

TEST(ByteSearch, SplitAtByteTakesTheRunsBetweenDelimiters) {
  const struct {
    const char* text;
    char delimiter;
    std::size_t slots;
    std::vector<std::string> runs;
  } cases[] = {
      {"a bb ccc", ' ', 13, {"a", "bb", "ccc"}},
      {"   a  bb   ", ' ', 13, {"a", "bb"}},
      {"     ", ' ', 13, {}},
      {"", ' ', 13, {}},
      {"a\tb c\x81", ' ', 13, {"a\tb", "c\x81"}},
      {"aa bb cc dd", ' ', 3, {"aa", "bb", "cc"}},
      {"aa bb cc", ' ', 0, {}},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
       ' ',
       13,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
      {"a,b c,,d", ',', 13, {"a", "b c", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const bool fast : {true, false}) {
      std::vector<ByteRun> runs(c.slots);
      const std::size_t count = fast ? SplitAtByte(c.text, c.delimiter, runs)
                                     : plain::SplitAtByte(c.text, c.delimiter, runs);
      ASSERT_EQ(c.runs.size(), count) << fast;
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(c.runs[i], std::string_view(runs[i].data, runs[i].size)) << fast;
      }
    }
  }
}

// Delimiters at every place, one or two of them, and random texts of words of every length at
// every start, those that cross or end on a 64-byte boundary among them.
TEST(ByteSearch, SplitAtByteAgreesWithTheDefinition) {
  for (const char delimiter : {' ', '\0', '\xff'}) {
    for (std::size_t size = 0; size <= kLongest; ++size) {
      for (std::size_t place = 0; place <= size; ++place) {
        std::string text(size, 'w');
        if (place < size) {
          text[place] = delimiter;
        }
        SCOPED_TRACE(testing::Message() << "size " << size << ", place " << place);
        ExpectSplit(text, delimiter, 13);
        for (std::size_t second = place + 1; second < size; ++second) {
          text[second] = delimiter;
          ExpectSplit(text, delimiter, 3);
          text[second] = 'w';
        }
      }
    }
  }
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  for (const char delimiter : {' ', '\0', '\xff'}) {
    for (int round = 0; round < 1000; ++round) {
      std::string text;
      const std::size_t length = next(300);
      while (text.size() < length) {
        text.append(next(3) == 0 ? next(70) + 1 : next(4) + 1, 'w');
        text.append(next(3) + 1, delimiter);
      }
      text.resize(length);
      if (round % 2 == 0 && length > 0) {
        text.back() = 'z';  // a word that runs to the very end
      }
      const std::size_t offset = std::min<std::size_t>(next(16), text.size());
      SCOPED_TRACE(testing::Message() << "round " << round << ", length " << length);
      ExpectSplit(std::string_view(text).substr(offset), delimiter, next(17));
    }
  }
}

// Whether both forms find in `text` what the definition finds: the place of the first CR or LF,
// else the size. Millions of texts are tried, so only a failure forms a message.
bool BothFindTheLineEnd(std::string_view text) {
  const std::size_t expected = std::min({text.find('\r'), text.find('\n'), text.size()});
  const std::size_t fast = LengthBeforeLineEnd(text);
  const std::size_t slow = plain::LengthBeforeLineEnd(text);
  if (fast == expected && slow == expected) {
    return true;
  }
  ADD_FAILURE() << "expected " << expected << ", fast " << fast << ", plain " << slow;
  return false;
}

// Every byte at every place of texts of every length and start, with a CR at the very end that
// the line end found first must hide, and random texts of lines ended in CR, LF or both.
TEST(ByteSearch, LengthBeforeLineEndAgreesWithTheDefinition) {
  for (int code = 0; code < 256; ++code) {
    for (std::size_t size = 0; size <= kLongest; ++size) {
      std::string text(size + 1, 'w');
      text[size] = '\n';  // past the text: never to be found
      for (std::size_t place = 0; place <= size; ++place) {
        if (place < size) {
          text[place] = static_cast<char>(code);
        }
        if (place + 1 < size) {
          text[size - 1] = '\r';
        }
        for (const std::size_t offset : {std::size_t{0}, std::size_t{3}}) {
          if (offset <= size &&
              !BothFindTheLineEnd(std::string_view(text).substr(offset, size - offset))) {
            FAIL() << "byte " << code << ", size " << size << ", place " << place << ", offset "
                   << offset;
          }
        }
        text.replace(0, size, size, 'w');
      }
    }
  }
  std::uint32_t seed = 54321;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  const char* const ends[] = {"\r", "\n", "\r\n", "\n\n"};
  for (int round = 0; round < 1000; ++round) {
    std::string text;
    const std::size_t length = next(300);
    while (text.size() < length) {
      text.append(next(3) == 0 ? next(70) : next(4), 'w');
      text.append(ends[next(4)]);
    }
    text.resize(length);
    for (std::size_t at = 0; at <= text.size(); ++at) {
      if (!BothFindTheLineEnd(std::string_view(text).substr(at))) {
        FAIL() << "round " << round << ", from " << at;
      }
    }
  }
}

// The pattern at every place of texts of every length and start, among bytes that are the frame
// byte or not, cut short at the end, and with a frame byte above 127.
TEST(ByteSearch, ContainsFourBytesFindsThePatternAnywhere) {
  for (const std::string_view pattern : {std::string_view(" on "), std::string_view("\xff"
                                                                                    "ab\xff")}) {
    for (const char fill : {'x', pattern[0]}) {
      for (std::size_t size = 0; size <= kLongest; ++size) {
        for (std::size_t place = 0; place <= size; ++place) {
          std::string text(size + 8, fill);
          text.replace(place, 4, pattern);
          for (std::size_t offset = 0; offset < 8; offset += 3) {
            const std::string_view view = std::string_view(text).substr(offset, size);
            const bool expected = view.find(pattern) != std::string_view::npos;
            SCOPED_TRACE(testing::Message()
                         << "size " << size << ", place " << place << ", offset " << offset);
            ASSERT_EQ(expected, ContainsFourBytes(view, pattern));
            ASSERT_EQ(expected, plain::ContainsFourBytes(view, pattern));
          }
        }
      }
    }
  }
  EXPECT_FALSE(ContainsFourBytes("a on", " on "));
  EXPECT_FALSE(ContainsFourBytes("a o n b", " on "));
  EXPECT_FALSE(ContainsFourBytes("a On b", " on "));
  EXPECT_TRUE(ContainsFourBytes("   on    ", " on "));
}

// Both forms on the first `size` bytes of `window`; they must agree.
std::optional<std::size_t> BothLengthsBeforeMark(std::string_view window, std::size_t size) {
  const std::optional<std::size_t> fast = LengthBeforeMarkIfPrintable(window, size, ':', ';');
  EXPECT_EQ(plain::LengthBeforeMarkIfPrintable(window, size, ':', ';'), fast);
  return fast;
}

TEST(ByteSearch, LengthBeforeMarkIfPrintableCutsAtTheFirstMark) {
  const struct {
    const char* text;
    std::optional<std::size_t> length;
  } cases[] = {
      {"Ann Lee", 7},
      {"", 0},
      {"Ann:Lee", 3},
      {"Ann;Lee:x", 3},
      {":Ann", 0},
      {"Ann Lee\x7f ~", 10},
      {"Ann\tLee", std::nullopt},
      {"Ann:\x81", std::nullopt},  // a byte after the mark still counts
      {"Ann Lee\x1f", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string window(30, 'a');
    window.replace(0, std::strlen(c.text), c.text);
    EXPECT_EQ(c.length, BothLengthsBeforeMark(window, std::strlen(c.text)));
  }
}

// Each telling byte at every place of every size, with the same byte in the window past the
// size, which must not count; for windows of one load, of two that overlap and of two side by
// side.
TEST(ByteSearch, LengthBeforeMarkIfPrintableLooksOnlyWithinTheSize) {
  const struct {
    char byte;
    bool unprintable;
    bool marked;
  } bytes[] = {
      {'\0', true, false},   {'\x1f', true, false}, {'\x80', true, false},
      {'\xff', true, false}, {' ', false, false},   {'\x7f', false, false},
      {'a', false, false},   {':', false, true},    {';', false, true},
  };
  for (const std::size_t readable : {16, 30, 32}) {
    for (const auto& b : bytes) {
      for (std::size_t size = 0; size <= readable; ++size) {
        for (std::size_t place = 0; place < readable; ++place) {
          std::string window(readable, 'a');
          window[place] = b.byte;
          std::optional<std::size_t> expected = size;
          if (place < size && b.unprintable) {
            expected = std::nullopt;
          } else if (place < size && b.marked) {
            expected = place;
          }
          SCOPED_TRACE(testing::Message() << "readable " << readable << ", byte " << int{b.byte}
                                          << ", size " << size << ", place " << place);
          ASSERT_EQ(expected, BothLengthsBeforeMark(window, size));
        }
      }
    }
  }
}

// Runs `check` with each instruction set the machine has chosen in turn, and chooses the widest
// again after it.
template <typename Check>
void ForEachInstructions(const Check& check) {
  for (const Instructions instructions :
       {Instructions::Plain, Instructions::Sse2, Instructions::Avx2}) {
    if (instructions > WidestInstructions()) {
      continue;
    }
    ChooseInstructions(instructions);
    SCOPED_TRACE(testing::Message() << "instructions " << static_cast<int>(instructions));
    check();
  }
  ChooseInstructions(WidestInstructions());
}

// Texts of lines of random lengths ended in CR, LF, CR LF or LF LF, with now and then a long run
// without any, cut at a random length.
std::string RandomLines(std::uint32_t& seed, std::size_t length) {
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  const char* const ends[] = {"\r", "\n", "\r\n", "\n\n"};
  std::string text;
  while (text.size() < length) {
    text.append(next(8) == 0 ? next(300) : next(70), static_cast<char>('a' + next(26)));
    text.append(ends[next(4)]);
  }
  text.resize(length);
  return text;
}

// Both bytes at every place of every size past two blocks, between bytes that are neither, and
// random texts of lines, at every start: each form marks what the plain form marks.
TEST(ByteSearch, MarkLineEndsMarksEachCrAndLf) {
  const auto expectMarks = [](std::string_view text) {
    std::vector<std::uint64_t> expected((text.size() + 63) / 64, ~std::uint64_t{0});
    std::vector<std::uint64_t> marks(expected.size(), ~std::uint64_t{0});
    plain::MarkLineEnds(text, expected);
    MarkLineEnds(text, marks);
    for (std::size_t at = 0; at < text.size(); ++at) {
      const bool lineEnd = text[at] == '\r' || text[at] == '\n';
      if (((expected[at / 64] >> (at % 64)) & 1) != lineEnd) {
        ADD_FAILURE() << "plain mark at " << at;
        return false;
      }
    }
    if (marks != expected) {
      ADD_FAILURE() << "marks differ from the plain form's";
      return false;
    }
    return true;
  };
  ForEachInstructions([&] {
    for (const char byte : {'\r', '\n', '\x0e', '\x8d', '\0'}) {
      for (std::size_t size = 0; size <= kLongest; ++size) {
        for (std::size_t place = 0; place < size; ++place) {
          std::string text(size, 'w');
          text[place] = byte;
          if (!expectMarks(text)) {
            FAIL() << "byte " << int{byte} << ", size " << size << ", place " << place;
          }
        }
      }
    }
    std::uint32_t seed = 777;
    for (int round = 0; round < 300; ++round) {
      const std::string text = RandomLines(seed, seed % 700);
      for (std::size_t at = 0; at <= text.size(); at += 7) {
        if (!expectMarks(std::string_view(text).substr(at))) {
          FAIL() << "round " << round << ", from " << at;
        }
      }
    }
  });
}

// A search that goes from line to line, as the line reader goes, and one that jumps ahead, find
// every line end that the plain form finds, over texts past the marks made at once.
TEST(ByteSearch, NextLineEndGoesFromLineToLine) {
  ForEachInstructions([] {
    std::uint32_t seed = 4242;
    for (int round = 0; round < 400; ++round) {
      const std::size_t length = round < 200 ? seed % 300 : seed % 9000;
      const std::string text = RandomLines(seed, length);
      const std::size_t jump = round % 3 == 0 ? seed % 200 : 0;
      LineEndSearch search;
      LineEndSearch unused;
      for (std::size_t from = 0;;) {
        const std::size_t expected = plain::NextLineEnd(unused, text, from);
        const std::size_t found = NextLineEnd(search, text, from);
        if (found != expected) {
          FAIL() << "round " << round << ", from " << from << ": " << found << " for " << expected;
        }
        if (found == text.size()) {
          break;
        }
        const bool crLf = text[found] == '\r' && found + 1 < text.size() && text[found + 1] == '\n';
        from = found + (crLf ? 2 : 1) + jump;
      }
    }
  });
}

// Whether every form splits `text` as the plain form does, when it holds the pattern, and finds
// the pattern where the plain form does; into `slots` runs.
bool SplitsIfHoldingAsPlain(std::string_view text, std::size_t slots) {
  std::vector<ByteRun> expected(slots);
  std::vector<ByteRun> runs(slots);
  const std::size_t expectedCount = plain::SplitAtByteIfHolding(text, ' ', " on ", expected);
  const std::size_t count = SplitAtByteIfHolding(text, ' ', " on ", runs);
  if (count != expectedCount) {
    ADD_FAILURE() << "count " << count << " for " << expectedCount;
    return false;
  }
  for (std::size_t i = 0; count != kPatternAbsent && i < count; ++i) {
    if (runs[i].data != expected[i].data || runs[i].size != expected[i].size) {
      ADD_FAILURE() << "run " << i;
      return false;
    }
  }
  return true;
}

// The pattern at every place of texts of every length past 128 bytes, whole or cut short at the
// end, among words and blanks; and random texts of words, blanks and near misses, at every
// start, split into slots of every count: every form finds the pattern and the runs the plain
// form finds.
TEST(ByteSearch, SplitAtByteIfHoldingFindsThePatternAndTheRuns) {
  ForEachInstructions([] {
    for (std::size_t size = 0; size <= kLongest; ++size) {
      for (std::size_t place = 0; place <= size; ++place) {
        std::string text(size, 'w');
        for (std::size_t at = 5; at < size; at += 7) {
          text[at] = ' ';
        }
        text.replace(place, std::min<std::size_t>(4, size - place),
                     std::string_view(" on ").substr(0, size - place));
        for (const std::size_t slots : {std::size_t{13}, std::size_t{30}}) {
          if (!SplitsIfHoldingAsPlain(text, slots)) {
            FAIL() << "size " << size << ", place " << place << ", slots " << slots;
          }
        }
      }
    }
    std::uint32_t seed = 8080;
    const auto next = [&seed](std::uint32_t below) {
      seed = seed * 1103515245 + 12345;
      return (seed >> 16) % below;
    };
    const char* const pieces[] = {" ", "  ", "on", " on ", "o", "n", " o", "n ", "word", "w"};
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      const std::size_t length = next(200);
      while (text.size() < length) {
        text += pieces[next(std::size(pieces))];
      }
      text.resize(length);
      for (std::size_t at = 0; at <= text.size(); at += 1 + next(9)) {
        if (!SplitsIfHoldingAsPlain(std::string_view(text).substr(at), next(20))) {
          FAIL() << "round " << round << ", from " << at;
        }
      }
    }
  });
}

// Every size around the word copies' edges, into a buffer whose other bytes must stay.
TEST(ByteSearch, CopyBytesPlacesExactlyTheBytesInBothForms) {
  std::string source(40, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) {
    source[i] = static_cast<char>('a' + i % 26);
  }
  for (std::size_t size = 0; size <= 33; ++size) {
    SCOPED_TRACE(size);
    std::string fast(48, '#');
    std::string slow(48, '#');
    CopyBytes(fast.data() + 4, std::string_view(source).substr(1, size));
    plain::CopyBytes(slow.data() + 4, std::string_view(source).substr(1, size));
    EXPECT_EQ(std::string(4, '#') + source.substr(1, size) + std::string(44 - size, '#'), fast);
    EXPECT_EQ(slow, fast);
  }
}

}  // namespace wendrop::scan
