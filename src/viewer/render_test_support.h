#pragma once

// A whole bulletin held in memory, as the terminal view and as the page show it: the pieces of
// one reading handed to the view's or the page's steps in turn, as wendrop-view hands them those
// of each block it reads.

#include <optional>
#include <string>
#include <string_view>

#include "viewer/bulletin_page.h"
#include "viewer/bulletin_reader.h"
#include "viewer/bulletin_view.h"

namespace wendrop::viewer {

inline std::string RenderBulletin(std::string_view bulletin, ViewForm form) {
  std::string out = ViewStart(form);
  TerminalView view{.form = form};
  BulletinCursor cursor{bulletin};
  while (const std::optional<BulletinPiece> piece = NextPiece(cursor)) {
    AddToView(view, *piece, out);
  }
  out += ViewEnd(form);
  return out;
}

inline std::string RenderBulletinPage(std::string_view bulletin, std::string_view title) {
  std::string out = PageHead(title);
  PageScreen screen;
  BulletinCursor cursor{bulletin};
  while (const std::optional<BulletinPiece> piece = NextPiece(cursor)) {
    AddToPage(screen, *piece, out);
  }
  EndPage(screen, out);
  return out;
}

}  // namespace wendrop::viewer
