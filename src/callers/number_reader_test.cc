#include "callers/number_reader.h"

#include <cstdint>
#include <limits>
#include <string>

#include "test_support.h"

namespace wendrop::callers {

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The text is an owned string because the huge rows are joined at run time; a view of such a
// temporary would dangle.
struct NumberCase {
  std::string text;
  std::int32_t value;
};

void ExpectReads(const NumberCase* cases, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::string& text = cases[i].text;
    // Cuts the label at 40 bytes, since some texts run to thousands of digits and would swamp a
    // failure message.
    SCOPED_TRACE(text.size() > 40 ? text.substr(0, 40).append("...") : text);
    EXPECT_EQ(cases[i].value, ReadNumber(cases[i].text));
  }
}

}  // namespace

TEST(NumberReader, ReadsDecimalNotation) {
  // Blanks, tabs and line feeds go before the number; an exponent letter without digits leaves
  // the mantissa alone; reading stops at the first byte that does not fit.
  const NumberCase cases[] = {
      {"14400", 14400}, {" \t\n 42", 42}, {"+7", 7},       {"-7", -7},      {"007", 7},
      {"5.", 5},        {"1.5E3", 1500},  {"1.5e3", 1500}, {"2D2", 200},    {"2d+2", 200},
      {"15E-1", 2},     {"12E", 12},      {"12e+", 12},    {"12Ex", 12},    {"9600abc", 9600},
      {"1 2", 1},       {"3\t", 3},       {"1.5.3", 2},    {"0.0001E4", 1}, {"-0", 0},
  };
  ExpectReads(cases, std::size(cases));
}

// "&178" stops at the 8, which is no octal digit, and leaves 17 in base 8, or 15. &H80000000 is
// 2^31, one past kMax, so it clamps instead of turning negative.
TEST(NumberReader, ReadsAmpersandFormsAsUnsignedWholeNumbers) {
  // The digits are a magnitude: &HFFFF is 65535, not -1, and a sign before "&" is no number.
  const NumberCase cases[] = {
      {"&H1F", 31}, {"&hff", 255}, {"&HFFFF", 65535}, {"&H1G", 1},          {"&B101", 5},
      {"&b102", 2}, {"&O17", 15},  {"&o17", 15},      {"&Q17", 15},         {"&q17", 15},
      {"&17", 15},  {"&178", 15},  {"  &H10", 16},    {"&H7FFFFFFF", kMax}, {"&H80000000", kMax},
      {"&", 0},     {"&H", 0},     {"&8", 0},         {"&x1", 0},           {"&H.5", 0},
      {"-&H10", 0},
  };
  ExpectReads(cases, std::size(cases));
}

TEST(NumberReader, RoundsHalvesToEven) {
  // The digits are read exactly: the last two rows are past what a double tells from a half.
  const NumberCase cases[] = {
      {"0.5", 0},
      {"1.5", 2},
      {"2.5", 2},
      {"3.5", 4},
      {"-0.5", 0},
      {"-1.5", -2},
      {"-2.5", -2},
      {"-3.5", -4},
      {".5", 0},
      {"0.51", 1},
      {"2.49", 2},
      {"2.51", 3},
      {"-2.51", -3},
      {"2.6", 3},
      {"25E-1", 2},
      {"35E-1", 4},
      {"0.05E1", 0},
      {"3.7", 4},
      {"-3.7", -4},
      {"0.4", 0},
      {"2.50000000000000000000000001", 3},
      {"1.49999999999999999999999999", 1},
  };
  ExpectReads(cases, std::size(cases));
}

// 2147483646.5 lies between an even and an odd neighbour and goes down to the even one, so it
// stays below kMax without any clamp.
TEST(NumberReader, KeepsValuesPast16BitsAndClampsTo32Bits) {
  // 2147483647.5 rounds to 2^31 before the clamp.
  const NumberCase cases[] = {
      {"32768", 32768},       {"38400", 38400},
      {"57600", 57600},       {"115200", 115200},
      {"-40000", -40000},     {"2147483647", kMax},
      {"2147483648", kMax},   {"-2147483648", kMin},
      {"-2147483649", kMin},  {"2147483646.5", 2147483646},
      {"2147483647.5", kMax}, {"99999999999", kMax},
      {"1E10", kMax},         {"-1E10", kMin},
      {"1E9", 1000000000},
  };
  ExpectReads(cases, std::size(cases));
}

TEST(NumberReader, TextWithoutANumberReadsAsZero) {
  const NumberCase cases[] = {
      {"", 0},  {"   ", 0}, {"abc", 0}, {"Local", 0}, {"+", 0},   {"-", 0},
      {".", 0}, {"-.", 0},  {"E5", 0},  {".E5", 0},   {"+-1", 0}, {"- 5", 0},
  };
  ExpectReads(cases, std::size(cases));
}

// Long zero runs and large exponents must cancel exactly. In "0." + zeros + "15E5001" the digits
// stand for 1.5 times 10^-5001, so the exponent brings back 1.5, which rounds to 2; "25" + zeros +
// "E-5001" is 2.5, which also gives 2. A zero mantissa stays 0 whatever its exponent.
TEST(NumberReader, HugeInputsReturnTheClampedValue) {
  const std::string nines(5000, '9');
  const std::string zeros(5000, '0');
  const NumberCase cases[] = {
      {"1E999999999999", kMax},
      {"-1E999999999999", kMin},
      {"1E-999999999999", 0},
      {"1E99999999999999999999999999999", kMax},
      {"0E999999999999", 0},
      {nines, kMax},
      {"-" + nines, kMin},
      {"1E" + nines, kMax},
      {"1E-" + nines, 0},
      {"-1E+" + nines, kMin},
      {"&H" + std::string(300, 'F'), kMax},
      {"&B" + std::string(300, '1'), kMax},
      {"&" + std::string(300, '7'), kMax},
      {zeros + "12", 12},
      {"0." + zeros + "15E5001", 2},
      {"1" + zeros + "E-5000", 1},
      {"25" + zeros + "E-5001", 2},
      {"0." + nines + "E-" + nines, 0},
  };
  ExpectReads(cases, std::size(cases));
}

// The quick step for plain digits reads what the whole way reads: digits of every count, alone
// or followed by each byte that ends or goes on a number, and random texts of number bytes.
TEST(NumberReader, PlainDigitsReadAsTheWholeWayReadsThem) {
  const char followers[] = {'\0', ' ', '.', 'E', 'e', 'D', 'd', 'x', '/', '-', '5', '\t'};
  std::string digits;
  for (std::size_t count = 1; count <= 14; ++count) {
    digits += static_cast<char>('0' + (count * 7) % 10);
    for (const char follower : followers) {
      for (const std::string& text : {digits, "9" + digits, "0" + digits}) {
        const std::string withFollower = follower == '\0' ? text : text + follower + "3";
        SCOPED_TRACE(withFollower);
        EXPECT_EQ(plain::ReadNumber(withFollower), ReadNumber(withFollower));
      }
    }
  }
  std::uint32_t seed = 31;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  const std::string_view bytes = "0123456789999.E-+ &Hh";
  for (int round = 0; round < 100000; ++round) {
    std::string text(next(16), ' ');
    for (char& c : text) {
      c = bytes[next(static_cast<std::uint32_t>(bytes.size()))];
    }
    if (ReadNumber(text) != plain::ReadNumber(text)) {
      FAIL() << text << ": " << ReadNumber(text) << " for " << plain::ReadNumber(text);
    }
  }
}

}  // namespace wendrop::callers
