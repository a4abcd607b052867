#include "viewer/bulletin_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A reading written out as Read does, but with runs of text that follow each other joined, since
// a reading in blocks may give a run in several pieces.
struct JoinedRecord {
  std::string record;
  bool withinText = false;
};

void Record(BulletinCursor& cursor, JoinedRecord& joined) {
  constexpr char kHex[] = "0123456789ABCDEF";
  while (const std::optional<BulletinPiece> piece = NextPiece(cursor)) {
    if (piece->kind == BulletinPiece::Kind::Text) {
      EXPECT_FALSE(piece->text.empty());
      EXPECT_EQ(std::string_view::npos, piece->text.find('\r'));
      joined.record += joined.withinText ? "" : "[";
      joined.record += piece->text;
      joined.withinText = true;
      continue;
    }
    joined.record += joined.withinText ? "]" : "";
    joined.withinText = false;
    if (piece->kind == BulletinPiece::Kind::Colors) {
      joined.record += {'{', kHex[piece->colors.background], kHex[piece->colors.foreground], '}'};
    } else {
      joined.record += "/";
    }
  }
}

std::string ReadWhole(std::string_view bulletin) {
  JoinedRecord joined;
  BulletinCursor cursor{bulletin};
  Record(cursor, joined);
  return joined.record + (joined.withinText ? "]" : "");
}

// Reads as the viewer does: each block of `blockSize` bytes goes into a buffer after the bytes
// the last one left unread.
std::string ReadInBlocks(std::string_view bulletin, std::size_t blockSize) {
  std::string buffer(kLongestUnread + blockSize, '\0');
  JoinedRecord joined;
  BulletinCursor cursor;
  std::size_t kept = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t got = bulletin.copy(buffer.data() + kept, blockSize, at);
    at += got;
    ReadOn(cursor, std::string_view(buffer.data(), kept + got), got > 0);
    Record(cursor, joined);
    if (got == 0) {
      return joined.record + (joined.withinText ? "]" : "");
    }
    kept = KeepUnread(cursor, buffer.data());
    if (kept > kLongestUnread) {
      ADD_FAILURE() << kept << " bytes left unread";
      return "";
    }
  }
}

// Every block edge falls at every place of each bulletin: inside a colour code, a control word,
// a CR LF and a line that holds only "@PAUSE@", and just before and after each.
TEST(BulletinReader, ReadInBlocksItGivesWhatItGivesReadWhole) {
  const std::string_view bulletins[] = {
      "@X1Fab@X9cz@XFF",
      "a@CLS@b@MOREON@c@PAUSE@d@MOREON",
      "x\r\ny\rz\n\r\r\n\r",
      "@PAUSE@\r\n@PAUSE@\r@PAUSE@\r\n@PAUSE@",
      "@PAUSE@x\r\n@PAUS\r\n@PAUSE\r\n @PAUSE@\r\n@PAUSE@",
      "@X@X1F@XG1@@MOREO@@CLS @X0\r\n@X1\rmail@X",
      "@CLS@@MOREON@@X0F\xC9\xCD\xBB\r\n @X0EOstrel\r\n\xBA @X0aNo callers\r\n@PAUSE@\r\n",
  };
  for (const std::string_view bulletin : bulletins) {
    const std::string whole = ReadWhole(bulletin);
    for (std::size_t blockSize = 1; blockSize <= bulletin.size() + 1; ++blockSize) {
      SCOPED_TRACE(testing::Message() << bulletin << " in blocks of " << blockSize);
      EXPECT_EQ(whole, ReadInBlocks(bulletin, blockSize));
    }
  }
}

TEST(BulletinReader, AScreenRowHoldsEightyCells) {
  ScreenRow row;
  for (int cell = 1; cell <= 80; ++cell) {
    EXPECT_FALSE(CellStartsRow(row)) << cell;
  }
  EXPECT_TRUE(CellStartsRow(row));
  EXPECT_EQ(1, row.column);
}

}  // namespace

}  // namespace wendrop::viewer
