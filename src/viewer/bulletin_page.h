#pragma once

// A bulletin as one self-contained web page, for a board that also keeps one: the screen a
// caller sees, read as bulletin_reader.h tells, on a grid of 80 columns. The page loads nothing
// and runs nothing: its style is inline and its policy forbids scripts and every other source.
//
// The grid's geometry is fixed by the style, so that a test can find a cell in a picture of the
// page: the screen starts kPageMarginPx from the page's top and left edges, each row is
// kRowHeightPx high, each column 1ch wide (the monospace font's advance), and the screen is the
// PC console's: platform::kScreenColumns wide and at least platform::kScreenRows rows high. A line
// longer than 80 columns goes on in the next row, as on the caller's screen. Colours are the
// sixteen of the PC's text mode, each background one of the first eight.
//
// Every byte of the bulletin stands in the page as its glyph, escaped where HTML would read it
// (& < > " '), so no bulletin text can become markup. The title is escaped alike, its control
// bytes and invalid UTF-8 shown as platform/visible_name.h tells.
//
// The page comes in three parts, so that a bulletin read in blocks is written as it is read:
// its head, the screen piece by piece, and its end.

#include <optional>
#include <string>
#include <string_view>

#include "viewer/bulletin_reader.h"

namespace wendrop::viewer {

inline constexpr int kPageMarginPx = 16;
inline constexpr int kFontSizePx = 16;
inline constexpr int kRowHeightPx = 20;

// The colour of PC colour 0 to 15 as CSS writes it, such as "#55ffff" for 11, light cyan.
std::string_view PageColor(int pcColor);

// Where the page's screen stands as its rows are written: one span per run of a colour pair,
// closed at the end of each row.
struct PageScreen {
  TextColors colors = kStartColors;    // those of the last colour code
  std::optional<TextColors> openSpan;  // those of the span still open, if one is
  ScreenRow row{};
};

// Everything before the screen's first row. `title` is the page's title, such as the bulletin's
// file name.
std::string PageHead(std::string_view title);
// Appends what `piece` shows to `out`.
void AddToPage(PageScreen& screen, const BulletinPiece& piece, std::string& out);
// Appends everything after the last piece to `out`.
void EndPage(PageScreen& screen, std::string& out);

}  // namespace wendrop::viewer
