#pragma once

// A bulletin as a caller sees it. A colour code, "@X" and two hex digits (background, then
// foreground, either case), takes no place: it becomes a change of terminal colours, or nothing
// in the plain form; a background of 8 to F shows as that of its low three bits. The host's control
// words "@CLS@", "@MOREON@" and "@PAUSE@" are left out, and a line that held only "@PAUSE@" goes
// whole. CR LF and a lone CR end a line, shown as LF; every other byte is its code page 437 glyph
// in UTF-8. "@X" without two hex digits is text.

#include <string>
#include <string_view>

namespace wendrop::viewer {

enum class ViewForm {
  Colour,  // starts in light grey on black and ends with the terminal's colours reset
  Plain,   // no control sequences at all
};

std::string RenderBulletin(std::string_view bulletin, ViewForm form);

}  // namespace wendrop::viewer
