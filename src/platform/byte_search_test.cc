#include "platform/byte_search.h"

#include <array>
#include <string>
#include <vector>

#include "test_support.h"

namespace wendrop::platform {

namespace {

// Lengths past two 64-byte steps, so that every form meets its block edges from both sides.
constexpr std::size_t kLongest = 140;

}  // namespace

// A CR at every place of texts of every length and start: found where it lies within the text,
// never in the spare bytes behind it, which hold CRs too.
TEST(ByteSearch, FindByteInPaddedFindsTheFirstByteWithinTheText) {
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t size = 0; size <= kLongest; ++size) {
      for (std::size_t place = 0; place <= size; ++place) {
        std::string buffer(offset + size + kFindBytePadding, '\r');
        std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(offset), size, 'x');
        if (place < size) {
          buffer[offset + place] = '\r';
        }
        const char* start = buffer.data() + offset;
        const char* expected = place < size ? start + place : nullptr;
        SCOPED_TRACE(testing::Message() << "offset " << offset << ", size " << size);
        ASSERT_EQ(expected, FindByteInPadded(start, size, '\r')) << place;
        ASSERT_EQ(expected, plain::FindByteInPadded(start, size, '\r')) << place;
      }
    }
  }
}

// The definition: runs of bytes between delimiters, viewed in place.
TEST(ByteSearch, SplitAtByteTakesTheRunsBetweenDelimiters) {
  const struct {
    const char* text;
    std::size_t slots;
    std::vector<std::string> words;
  } cases[] = {
      {"a bb ccc", 13, {"a", "bb", "ccc"}},
      {"   a  bb   ", 13, {"a", "bb"}},
      {"     ", 13, {}},
      {"", 13, {}},
      {"a\tb c\x81", 13, {"a\tb", "c\x81"}},
      {"aa bb cc dd", 3, {"aa", "bb", "cc"}},
      {"aa bb cc", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const bool fast : {true, false}) {
      std::array<std::string_view, 13> words;
      const std::span<std::string_view> slots = std::span(words).first(c.slots);
      const std::size_t count =
          fast ? SplitAtByte(c.text, ' ', slots) : plain::SplitAtByte(c.text, ' ', slots);
      ASSERT_EQ(c.words.size(), count) << fast;
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(c.words[i], words[i]) << fast;
      }
    }
  }
}

void ExpectSameSplit(std::string_view text, char delimiter, std::size_t slots) {
  std::array<std::string_view, 16> fastWords;
  std::array<std::string_view, 16> plainWords;
  const std::size_t fastCount = SplitAtByte(text, delimiter, std::span(fastWords).first(slots));
  const std::size_t plainCount =
      plain::SplitAtByte(text, delimiter, std::span(plainWords).first(slots));
  ASSERT_EQ(plainCount, fastCount);
  for (std::size_t i = 0; i < plainCount; ++i) {
    ASSERT_EQ(plainWords[i].data(), fastWords[i].data()) << i;
    ASSERT_EQ(plainWords[i].size(), fastWords[i].size()) << i;
  }
}

// Delimiters at every place, one or two of them, and random texts of short and long words: the
// fast split gives the plain split's words, for every count of slots.
TEST(ByteSearch, SplitAtByteAgreesWithItsPlainForm) {
  for (const char delimiter : {' ', '\0', '\xff'}) {
    const char other = 'w';
    for (std::size_t size = 0; size <= kLongest; ++size) {
      for (std::size_t place = 0; place <= size; ++place) {
        std::string text(size, other);
        if (place < size) {
          text[place] = delimiter;
        }
        SCOPED_TRACE(testing::Message() << "size " << size << ", place " << place);
        ExpectSameSplit(text, delimiter, 13);
        for (std::size_t second = place + 1; second < size; ++second) {
          text[second] = delimiter;
          ExpectSameSplit(text, delimiter, 2);
          ExpectSameSplit(text, delimiter, 3);
          text[second] = other;
        }
      }
    }
  }
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t length = next(300);
    while (text.size() < length) {
      text.append(next(3) == 0 ? next(70) + 1 : next(4) + 1, 'w');
      text.append(next(3) + 1, ' ');
    }
    text.resize(length);
    const std::size_t offset = next(16);
    SCOPED_TRACE(testing::Message() << "round " << round);
    ExpectSameSplit(std::string_view(text).substr(std::min(offset, text.size())), ' ', next(17));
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

// Each telling byte at every place of every size, with the same byte in the spare bytes past
// the size, which must not count.
TEST(ByteSearch, FlagBytes32MarksUnprintableAndMarkedBytesWithinTheSize) {
  const struct {
    char byte;
    bool unprintable;
    bool marked;
  } bytes[] = {
      {'\0', true, false},   {'\x1f', true, false}, {'\x80', true, false},
      {'\xff', true, false}, {' ', false, false},   {'\x7f', false, false},
      {'a', false, false},   {':', false, true},    {';', false, true},
  };
  for (const auto& b : bytes) {
    for (std::size_t size = 0; size <= 32; ++size) {
      for (std::size_t place = 0; place < 32; ++place) {
        std::array<char, 32> text;
        text.fill('a');
        text[place] = b.byte;
        const std::uint32_t bit = place < size ? std::uint32_t{1} << place : 0;
        SCOPED_TRACE(testing::Message()
                     << "byte " << int{b.byte} << ", size " << size << ", place " << place);
        for (const ByteFlags flags : {FlagBytes32(text.data(), size, ':', ';'),
                                      plain::FlagBytes32(text.data(), size, ':', ';')}) {
          ASSERT_EQ(b.unprintable ? bit : 0, flags.unprintable);
          ASSERT_EQ(b.marked ? bit : 0, flags.marked);
        }
      }
    }
  }
}

}  // namespace wendrop::platform
