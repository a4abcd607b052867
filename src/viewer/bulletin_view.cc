#include "viewer/bulletin_view.h"

#include <optional>

#include "platform/code_page.h"
#include "platform/terminal_colors.h"
#include "viewer/bulletin_reader.h"

namespace wendrop::viewer {

namespace {

std::string ColorSequence(TextColors colors) {
  return "\x1b[" + std::to_string(platform::TerminalForeground(colors.foreground)) + ";" +
         std::to_string(platform::TerminalBackground(colors.background)) + "m";
}

}  // namespace

std::string RenderBulletin(std::string_view bulletin, ViewForm form) {
  std::string out = form == ViewForm::Color ? ColorSequence(kStartColors) : "";
  BulletinCursor cursor{bulletin};
  while (const std::optional<BulletinPiece> piece = NextPiece(cursor)) {
    switch (piece->kind) {
      case BulletinPiece::Kind::Colors:
        if (form == ViewForm::Color) {
          out += ColorSequence(piece->colors);
        }
        break;
      case BulletinPiece::Kind::Text:
        for (const char byte : piece->text) {
          out += platform::Cp437Glyph(static_cast<unsigned char>(byte));
        }
        break;
      case BulletinPiece::Kind::LineEnd:
        out += '\n';
        break;
    }
  }
  if (form == ViewForm::Color) {
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace wendrop::viewer
