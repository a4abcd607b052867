/*
 * Pins the text helpers at the edges of their arguments: results are compared directly, and calls
 * that must be refused run through FaultNumberOf, which gives 0 when no fault is raised. Positions
 * count from 1, and 0 from FindText means not found.
 */
#include "platform/text.h"

#include "test_support.h"

namespace wendrop::platform {

TEST(Text, HelpersAtTheirEdges) {
  EXPECT_EQ("ab", LeftText("abc", 2));
  EXPECT_EQ("abc", LeftText("abc", 9));
  EXPECT_EQ("", LeftText("abc", 0));
  EXPECT_EQ("bc", MidText("abc", 2));
  EXPECT_EQ("", MidText("abc", 4));
  EXPECT_EQ("b", MidText("abc", 2, 1));
  EXPECT_EQ("", MidText("abc", 9, 1));
  EXPECT_EQ(3, FindText(1, "a=b=c", "b"));
  EXPECT_EQ(4, FindText(3, "a=b=c", "="));
  EXPECT_EQ(0, FindText(6, "a=b=c", "="));
  // An empty text is found where the search starts.
  EXPECT_EQ(2, FindText(2, "a=b=c", ""));
  EXPECT_EQ(0, FindText(1, "abc", "x"));
  EXPECT_EQ("12", RemoveAll("1.2", "."));
  // Two pairs are removed from the left and the odd "a" stays.
  EXPECT_EQ("a", RemoveAll("aaaaa", "aa"));
  EXPECT_EQ("ab", RemoveAll("ab", "abc"));
  EXPECT_EQ("----", RepeatChar(4, "-x"));
  EXPECT_EQ("\xcd", CharText(205));
  EXPECT_EQ("ab", JoinText("a", "b"));
}

TEST(Text, OutOfRangeArgumentsAreFault5) {
  const std::function<void()> calls[] = {
      [] { LeftText("abc", -1); },     [] { MidText("abc", 0); },   [] { MidText("abc", 1, -1); },
      [] { FindText(0, "abc", "a"); }, [] { RepeatChar(-1, "-"); }, [] { RepeatChar(3, ""); },
      [] { CharText(256); },           [] { CharText(-1); },
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(5, FaultNumberOf(calls[i]));
  }
}

TEST(Text, TextsPastTheLimitAreFault15) {
  const std::string longest(kMaxTextLength, 'x');
  EXPECT_EQ(0, FaultNumberOf([&] { JoinText(longest, ""); }));
  // The limit applies to the joined text: either part alone would fit.
  EXPECT_EQ(15, FaultNumberOf([&] { JoinText(longest, "y"); }));
  EXPECT_EQ(15, FaultNumberOf([] { RepeatChar(32751, "-"); }));
}

TEST(Text, UpperCaseMapsAsciiAndSevenCodePageLetters) {
  EXPECT_EQ("JANE DOE 1;", UpperCase("jane Doe 1;"));
  // The first seven pairs are the letters that change. The last three must stay as they are, among
  // them 154, itself the capital of 129.
  const struct {
    unsigned char from;
    unsigned char to;
  } cases[] = {{129, 154}, {130, 144}, {132, 142}, {134, 143}, {135, 128},
               {148, 153}, {164, 165}, {145, 145}, {154, 154}, {255, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    EXPECT_EQ(c.to, UpperCaseByte(c.from));
  }
}

TEST(Text, HexDigitsOfEitherCaseHaveTheirValue) {
  const struct {
    char digit;
    int value;
  } digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15}};
  for (const auto& c : digits) {
    SCOPED_TRACE(c.digit);
    EXPECT_EQ(c.value, HexDigitValue(c.digit));
  }
  // Mostly the direct neighbours of the three digit ranges, where a bound off by one would show.
  // '\xA0' is negative where char is signed.
  for (const char other : {'/', ':', '@', 'G', '`', 'g', ' ', '\xA0'}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(-1, HexDigitValue(other));
  }
}

}  // namespace wendrop::platform
