#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <set>

#include "test_support.h"

namespace wendrop::platform {

namespace {

// The number of code points in `utf8`, or -1 when it is not well-formed UTF-8.
int CodePointCount(std::string_view utf8) {
  int count = 0;
  for (std::size_t at = 0; at < utf8.size(); ++count) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // 80 to BF only continue a character, and C0 and C1 would begin an overlong form, so none of
    // them can lead; C3 A9 is led by C3 and takes 2 bytes.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xc2 ? 0
                               : lead < 0xe0 ? 2
                               : lead < 0xf0 ? 3
                                             : 4;
    // Comes before the loop below, which would otherwise read past the end of a character cut
    // short.
    if (length == 0 || at + length > utf8.size()) {
      return -1;
    }
    for (std::size_t next = at + 1; next < at + length; ++next) {
      if ((static_cast<unsigned char>(utf8[next]) & 0xc0) != 0x80) {
        return -1;
      }
    }
    at += length;
  }
  return count;
}

TEST(CodePage, GlyphsOfTheBytesTheProgramShows) {
  const struct {
    int byte;
    const char* glyph;
  } cases[] = {
      {0, " "},   {7, "•"},   {27, "←"},  {32, " "},  {65, "A"},
      {127, "⌂"}, {128, "Ç"}, {186, "║"}, {187, "╗"}, {188, "╝"},
      {200, "╚"}, {201, "╔"}, {205, "═"}, {225, "ß"}, {255, "\xC2\xA0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(c.glyph, Cp437Glyph(static_cast<unsigned char>(c.byte)));
  }
}

TEST(CodePage, EveryGlyphIsOneCharacterThatCannotControlATerminal) {
  std::set<std::string_view> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string_view glyph = Cp437Glyph(static_cast<unsigned char>(byte));
    EXPECT_EQ(1, CodePointCount(glyph));
    for (const char out : glyph) {
      const auto value = static_cast<unsigned char>(out);
      EXPECT_TRUE(value >= 0x20 && value != 0x7f) << "byte " << int{value};
    }
    // Byte 32 shows the same blank as byte 0, already in the set; 255 differs, being C2 A0.
    if (byte != 32) {
      EXPECT_TRUE(seen.insert(glyph).second) << "a glyph shown for two bytes";
    }
  }
}

// The tests spell the screens they expect through Utf8, which must be the glyphs byte by byte.
TEST(CodePage, TextBecomesUtf8ByteByByte) {
  EXPECT_EQ("", Utf8(""));
  EXPECT_EQ("╔══╗ Ostrel ☺", Utf8("\xC9\xCD\xCD\xBB Ostrel \x01"));
  EXPECT_EQ("a◙b♪", Utf8("a\nb\r"));
}

}  // namespace

}  // namespace wendrop::platform
