#pragma once

// A bulletin on a terminal, as a caller sees it, read as bulletin_reader.h tells: a colour code
// becomes a change of terminal colours, or nothing in the plain form; control words are left
// out; CR LF and a lone CR end a line, shown as LF; every other byte is its code page 437 glyph
// in UTF-8.

#include <string>
#include <string_view>

namespace wendrop::viewer {

enum class ViewForm {
  Color,  // starts in light grey on black and ends with the terminal's colours reset, however
          // the bulletin ends (in a colour, or without a final line end)
  Plain,  // no control sequences at all
};

std::string RenderBulletin(std::string_view bulletin, ViewForm form);

}  // namespace wendrop::viewer
