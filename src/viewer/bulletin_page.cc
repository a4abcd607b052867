#include "viewer/bulletin_page.h"

#include <array>
#include <optional>

#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/visible_name.h"

namespace wendrop::viewer {

namespace {

// The VGA text mode's palette.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Both the style's class names and the cells' spans take their digits here, so they match: colour
// 14 is fE in both.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Goes byte by byte, which leaves UTF-8 whole: the bytes of a multi-byte character are all 0x80 or
// above, so none equals one of the five characters replaced.
void AppendEscaped(std::string_view glyph, std::string& out) {
  for (const char c : glyph) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string Style() {
  const std::string px = "px";
  std::string style =
      "body{margin:0;padding:" + std::to_string(kPageMarginPx) + px + ";background:#303030}\n" +
      "pre{margin:0;padding:0;width:" + std::to_string(platform::kScreenColumns) +
      "ch;min-height:" + std::to_string(platform::kScreenRows * kRowHeightPx) + px +
      ";background:#000000;color:#aaaaaa;white-space:pre;overflow:hidden;font:" +
      std::to_string(kFontSizePx) + px + "/" + std::to_string(kRowHeightPx) + px +
      " \"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,monospace}\n" +
      // Each run of one colour pair fills its row's whole height, so backgrounds meet.
      "pre span{display:inline-block;height:" + std::to_string(kRowHeightPx) + px +
      ";vertical-align:top}\n";
  for (int color = 0; color < 8; ++color) {
    style += std::string(".b") + kHexDigits[color] +
             "{background:" + std::string(PageColor(color)) + "}\n";
  }
  for (int color = 0; color < 16; ++color) {
    style +=
        std::string(".f") + kHexDigits[color] + "{color:" + std::string(PageColor(color)) + "}\n";
  }
  return style;
}

void CloseSpan(PageScreen& screen, std::string& out) {
  if (screen.openSpan) {
    out += "</span>";
    screen.openSpan.reset();
  }
}

// Leaves screen.row alone: when a full row wraps, CellStartsRow has already counted the new row's
// first cell, and at a line end AddToPage resets it.
void EndRow(PageScreen& screen, std::string& out) {
  CloseSpan(screen, out);
  out += '\n';
}

void AppendCell(char byte, PageScreen& screen, std::string& out) {
  // The row ends only when an 81st cell comes, so a line of exactly 80 cells and its line end make
  // one row, with no empty one after it.
  if (CellStartsRow(screen.row)) {
    EndRow(screen, out);
  }
  if (screen.openSpan != screen.colors) {  // none open, or one of other colours
    CloseSpan(screen, out);
    out += "<span class=\"b";
    out += kHexDigits[screen.colors.background];
    out += " f";
    out += kHexDigits[screen.colors.foreground];
    out += "\">";
    screen.openSpan = screen.colors;
  }
  AppendEscaped(platform::Cp437Glyph(static_cast<unsigned char>(byte)), out);
}

}  // namespace

std::string_view PageColor(int pcColor) {
  return kPalette[static_cast<std::size_t>(pcColor & 15)];
}

std::string PageHead(std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" "
      "content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width\">\n"
      "<title>";
  AppendEscaped(platform::VisibleName(title), out);
  // The parser drops a line end just after <pre>: this one, so the bulletin's first row stays.
  out += "</title>\n<style>\n" + Style() + "</style>\n</head>\n<body>\n<pre>\n";
  return out;
}

void AddToPage(PageScreen& screen, const BulletinPiece& piece, std::string& out) {
  switch (piece.kind) {
    case BulletinPiece::Kind::Colors:
      // Writes nothing yet: the next cell compares colours, so a code that no text follows leaves
      // no empty span and a repeated one does not split a run.
      screen.colors = piece.colors;
      break;
    case BulletinPiece::Kind::Text:
      for (const char byte : piece.text) {
        AppendCell(byte, screen, out);
      }
      break;
    case BulletinPiece::Kind::LineEnd:
      EndRow(screen, out);
      screen.row = ScreenRow{};
      break;
  }
}

void EndPage(PageScreen& screen, std::string& out) {
  // A last line without a line end still has its span open here.
  CloseSpan(screen, out);
  out += "</pre>\n</body>\n</html>\n";
}

}  // namespace wendrop::viewer
