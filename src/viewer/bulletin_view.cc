#include "viewer/bulletin_view.h"

#include "host/terminal_colors.h"
#include "platform/code_page.h"

namespace wendrop::viewer {

namespace {

std::string ColorSequence(TextColors colors) {
  return "\x1b[" + std::to_string(host::TerminalForeground(colors.foreground)) + ";" +
         std::to_string(host::TerminalBackground(colors.background)) + "m";
}

}  // namespace

std::string ViewStart(ViewForm form) {
  return form == ViewForm::Color ? ColorSequence(kStartColors) : "";
}

void AddToView(TerminalView& view, const BulletinPiece& piece, std::string& out) {
  switch (piece.kind) {
    case BulletinPiece::Kind::Colors:
      // The plain form drops the code.
      if (view.form == ViewForm::Color) {
        out += ColorSequence(piece.colors);
      }
      break;
    case BulletinPiece::Kind::Text:
      for (const char byte : piece.text) {
        // The LF waits for a cell that does not fit, so a line of exactly 80 cells leaves no empty
        // row.
        if (CellStartsRow(view.row)) {
          out += '\n';
        }
        out += platform::Cp437Glyph(static_cast<unsigned char>(byte));
      }
      break;
    case BulletinPiece::Kind::LineEnd:
      out += '\n';
      view.row = ScreenRow{};
      break;
  }
}

std::string_view ViewEnd(ViewForm form) {
  return form == ViewForm::Color ? "\x1b[0m" : "";
}

}  // namespace wendrop::viewer
