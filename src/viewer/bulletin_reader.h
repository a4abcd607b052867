#pragma once

// How the host reads a bulletin, apart from how it is shown: the terminal view and the web page
// both take a bulletin through NextPiece, so the two cannot come to read it differently.
//
// A colour code, "@X" and two hex digits (background, then foreground, either case), takes no
// place: it sets the colours of what follows; a background of 8 to F shows as that of its low
// three bits. The host's control words "@CLS@", "@MOREON@" and "@PAUSE@" are left out, and a
// line that held only "@PAUSE@" goes whole. CR LF and a lone CR end a line; every other byte is
// text, shown as its code page 437 glyph. "@X" without two hex digits is text. Before the first
// code the colours are light grey on black.

#include <cstddef>
#include <optional>
#include <string_view>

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
  std::string_view text{};  // for Text: a part of the bulletin itself, nothing copied
};

// Where a reading of a bulletin stands: `BulletinCursor cursor{bulletin};`, then NextPiece until
// it gives nothing. The bulletin must outlive the cursor and its pieces.
struct BulletinCursor {
  std::string_view bulletin;
  std::size_t next = 0;     // the first byte not yet given
  std::size_t lineEnd = 0;  // within a line: where its text ends, at its CR or the bulletin's end
  bool withinLine = false;
};

// The bulletin's next piece, in order; nothing once it is all read.
std::optional<BulletinPiece> NextPiece(BulletinCursor& cursor);

}  // namespace wendrop::viewer
