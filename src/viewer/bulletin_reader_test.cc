#include "viewer/bulletin_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wendrop::viewer {

namespace {

// What a bulletin gives, written out: "{bf}" a colour code, "[text]" a run, "/" a line end.
std::string Read(std::string_view bulletin) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string record;
  BulletinCursor cursor{bulletin};
  while (const std::optional<BulletinPiece> piece = NextPiece(cursor)) {
    switch (piece->kind) {
      case BulletinPiece::Kind::Colors:
        record += {'{', kHex[piece->colors.background], kHex[piece->colors.foreground], '}'};
        break;
      case BulletinPiece::Kind::Text:
        record += "[" + std::string(piece->text) + "]";
        break;
      case BulletinPiece::Kind::LineEnd:
        record += "/";
        break;
    }
  }
  return record;
}

TEST(BulletinReader, GivesColorsRunsAndLineEndsInOrder) {
  EXPECT_EQ("{0F}[ab]{1E}[c]/[d]/", Read("@CLS@@MOREON@@X0Fab@X1Ec\r\nd\r\n@PAUSE@\r\n"));
}

TEST(BulletinReader, ABackgroundOf8ToFIsItsLowThreeBits) {
  EXPECT_EQ("{1C}[x]{7F}[y]{00}", Read("@X9cx@XFFy@X80"));
}

TEST(BulletinReader, ControlWordsGoAndWhatIsNoCodeStaysText) {
  EXPECT_EQ("[@X]{1F}[!]", Read("@X@X1F!"));
  EXPECT_EQ("[mail@X]", Read("mail@X"));
  EXPECT_EQ("[@CLS @PAUSE]", Read("@CLS @PAUSE"));
  EXPECT_EQ("[a][b]", Read("a@PAUSE@b"));
  EXPECT_EQ("[go]/", Read("go@PAUSE@\r\n"));
}

TEST(BulletinReader, CarriageReturnsEndLinesAndALastLineNeedsNone) {
  EXPECT_EQ("[a]/[b]/[c\nd]//", Read("a\rb\r\nc\nd\r\r\n@PAUSE@"));
  EXPECT_EQ("[end]", Read("end"));
  EXPECT_EQ("", Read(""));
}

// A bulletin may be tens of megabytes: its runs are views of it, never copies, and a reading
// that has ended stays ended.
TEST(BulletinReader, RunsAreTheBulletinsOwnBytes) {
  for (const std::string_view bulletin :
       {"@X1Fab@Xc\r\nd@CLS@e", "x\r\n@PAUSE@\r\ny\r", "@PAUSE@", "last"}) {
    SCOPED_TRACE(bulletin);
    BulletinCursor cursor{bulletin};
    while (const std::optional<BulletinPiece> piece = NextPiece(cursor)) {
      if (piece->kind == BulletinPiece::Kind::Text) {
        EXPECT_GE(piece->text.data(), bulletin.data());
        EXPECT_LE(piece->text.data() + piece->text.size(), bulletin.data() + bulletin.size());
      }
    }
    EXPECT_FALSE(NextPiece(cursor));
  }
}

}  // namespace

}  // namespace wendrop::viewer
