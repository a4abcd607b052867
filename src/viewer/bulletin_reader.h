#pragma once

// How the host reads a bulletin, apart from how it is shown: the terminal view and the web page
// both take a bulletin through NextPiece and lay its lines out through ScreenRow, so the two
// cannot come to read or place it differently.
//
// A bulletin is read as bulletin/bulletin_format.h tells: a colour code takes no place and sets
// the colours of what follows, the control words are left out, and a line that held only
// "@PAUSE@" goes whole. CR LF and a lone CR end a line; every other byte is text, shown as its
// code page 437 glyph.
//
// A bulletin may be far larger than memory, so it can be read in blocks: the cursor reads the
// bytes at hand and stops short of a code, a control word or a CR LF that the block's edge cuts,
// leaving those few bytes unread; they go in front of the next block. Read so, a bulletin gives
// the pieces it gives read whole, except that a run of text may come in several pieces.

#include <cstddef>
#include <optional>
#include <string_view>

#include "bulletin/bulletin_format.h"

namespace wendrop::viewer {

// A PC text-mode colour pair: background 0 to 7, foreground 0 to 15 (8 to 15 the bright ones).
struct TextColors {
  int background = 0;
  int foreground = 7;
  friend bool operator==(TextColors, TextColors) = default;
};

inline constexpr TextColors kStartColors{};

// One thing a bulletin holds, as the host would show it.
struct BulletinPiece {
  enum class Kind {
    Colors,   // a colour code: what follows is in `colors`; given for every code, even one that
              // changes nothing
    Text,     // bytes that stand on the screen, each its code page 437 glyph: never empty, never
              // holding a CR
    LineEnd,  // CR LF or a lone CR; a last line without one gives none
  };
  Kind kind = Kind::Text;
  TextColors colors{};      // for Colors
  std::string_view text{};  // for Text: a part of the bytes at hand, nothing copied
};

// The most bytes a reading leaves unread at the end of the bytes at hand while more follow: a
// line of "@PAUSE@" and its CR, which waits to see whether an LF follows to go with it.
inline constexpr std::size_t kLongestUnread = bulletin::kPauseWord.size() + 1;

// Where a reading of a bulletin stands. A whole bulletin: `BulletinCursor cursor{bulletin};`,
// then NextPiece until it gives nothing. In blocks: ReadOn with each block, NextPiece until it
// gives nothing, then KeepUnread before the next block. The bytes at hand must outlive the
// pieces taken from them.
struct BulletinCursor {
  std::string_view bulletin;  // the bytes at hand
  bool moreFollows = false;   // whether bytes after those at hand are still to come
  std::size_t next = 0;       // the first byte at hand not yet given
  std::size_t lineEnd = 0;    // within a line: where its text at hand ends, at its CR or the end
  bool withinLine = false;
};

// The next piece of the bytes at hand, in order; nothing once they are read (while more follow,
// all but at most kLongestUnread of them).
std::optional<BulletinPiece> NextPiece(BulletinCursor& cursor);

// Copies the bytes at hand that are not read yet to the front of `buffer`, where the next block
// goes after them, and gives their count, at most kLongestUnread. `buffer` may hold the bytes at
// hand.
std::size_t KeepUnread(const BulletinCursor& cursor, char* buffer);

// Goes on with `bytes`: the bytes KeepUnread kept, then the next block. `moreFollows` is false
// once the bulletin has no more.
void ReadOn(BulletinCursor& cursor, std::string_view bytes, bool moreFollows);

// Where a line stands on the caller's screen, platform::kScreenColumns cells wide: a line longer
// than that goes on in the next row. A colour code takes no cell.
struct ScreenRow {
  int column = 0;  // the cells of the row so far
};

// Places one cell of text; true when the row was full, so that the cell starts the next one.
bool CellStartsRow(ScreenRow& row);

}  // namespace wendrop::viewer
