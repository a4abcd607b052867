#pragma once

// A bulletin on a terminal, as a caller sees it, read as bulletin_reader.h tells: a colour code
// becomes a change of terminal colours, or nothing in the plain form; control words are left
// out; CR LF and a lone CR end a line, shown as LF; every other byte is its code page 437 glyph
// in UTF-8. A line longer than the caller's screen is wide goes on in the next row, after an
// LF, where the web page wraps it too; the colours in force go on across it.

#include <string>
#include <string_view>

#include "viewer/bulletin_reader.h"

namespace wendrop::viewer {

enum class ViewForm {
  Color,  // starts in light grey on black and ends with the terminal's colours reset, however
          // the bulletin ends (in a colour, or without a final line end)
  Plain,  // no control sequences at all
};

// Where the terminal view stands as the pieces of a bulletin come.
struct TerminalView {
  ViewForm form = ViewForm::Plain;
  ScreenRow row{};
};

// What the view starts with, before the first piece.
std::string ViewStart(ViewForm form);
// Appends what `piece` shows to `out`.
void AddToView(TerminalView& view, const BulletinPiece& piece, std::string& out);
// What the view ends with, after the last piece.
std::string_view ViewEnd(ViewForm form);

}  // namespace wendrop::viewer
