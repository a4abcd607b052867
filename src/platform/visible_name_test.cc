#include "platform/visible_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendrop::platform {

namespace {

TEST(VisibleName, PrintableTextAndValidUtf8Stay) {
  for (const char* name :
       {"CALLERS.BBS", "c:\\ostrel\\display\\x.bbs", "caf\xC3\xA9 \xE2\x95\x94.bbs",
        "\xF0\x9F\x93\x9E", "\xC2\xA0", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name, VisibleName(name));
  }
}

TEST(VisibleName, ControlBytesAndInvalidUtf8BecomeHex) {
  const struct {
    std::string_view name;
    const char* shown;
  } cases[] = {
      {"a\x1b[31mb", "a\\x1b[31mb"},
      {"bell\x07\ttab\nline\r", "bell\\x07\\x09tab\\x0aline\\x0d"},
      {std::string_view("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"csi\xC2\x9B[2J", "csi\\xc2\\x9b[2J"},        // a C1 control in UTF-8
      {"\xFF\xFE.bbs", "\\xff\\xfe.bbs"},            // bytes that start nothing
      {"cut\xC3", "cut\\xc3"},                       // a character cut short
      {"\xE2\x95x", "\\xe2\\x95x"},                  // and one broken in the middle
      {"\xC0\xAF", "\\xc0\\xaf"},                    // an overlong "/"
      {"\xE0\x80\xAF", "\\xe0\\x80\\xaf"},           // another
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\x80\xC3\xA9", "\\x80\xC3\xA9"},             // a lone continuation, then a valid one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(c.shown, VisibleName(c.name));
  }
}

// The stop's handler forms the name piece by piece in a small room: the pieces make the same
// text, and none splits a character or overfills the room.
TEST(VisibleName, PiecesInASmallRoomMakeTheSameText) {
  const std::string_view name = "a\x1b[2J\xC2\x9B\xF0\x9F\x93\x9E\xFF\xC3\xA9\r\n.bbs";
  for (const std::size_t roomSize :
       {kLongestVisibleCharacter, kLongestVisibleCharacter + 3, std::size_t{64}}) {
    SCOPED_TRACE(roomSize);
    std::vector<char> room(roomSize);
    std::string joined;
    std::string_view rest = name;
    while (!rest.empty()) {
      const std::string_view piece = TakeVisiblePiece(rest, room);
      ASSERT_FALSE(piece.empty());
      ASSERT_LE(piece.size(), roomSize);
      EXPECT_EQ(VisibleName(piece), piece);  // whole characters only
      joined += piece;
    }
    EXPECT_EQ(VisibleName(name), joined);
  }
}

}  // namespace

}  // namespace wendrop::platform
