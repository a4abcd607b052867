#include "viewer/bulletin_reader.h"

#include <algorithm>

#include "platform/text.h"

namespace wendrop::viewer {

namespace {

constexpr std::string_view kControlWords[] = {"@CLS@", "@MOREON@", "@PAUSE@"};

bool IsColorCode(std::string_view text) {
  return text.size() >= 4 && text.starts_with("@X") && platform::HexDigitValue(text[2]) >= 0 &&
         platform::HexDigitValue(text[3]) >= 0;
}

std::size_t ControlWordLength(std::string_view text) {
  for (const std::string_view word : kControlWords) {
    if (text.starts_with(word)) {
      return word.size();
    }
  }
  return 0;
}

// Every code and control word starts with "@": the bytes before the first one go out as one run.
std::size_t RunLength(std::string_view text) {
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    const std::string_view rest = text.substr(at);
    if (IsColorCode(rest) || ControlWordLength(rest) > 0) {
      return at;
    }
  }
  return text.size();
}

// Where the line after the one that ends at `end` (its CR, or the bulletin's end) starts.
std::size_t PastLineEnd(std::string_view bulletin, std::size_t end) {
  if (end == bulletin.size()) {
    return end;
  }
  ++end;
  return end < bulletin.size() && bulletin[end] == '\n' ? end + 1 : end;
}

// Enters the next line to show, stepping over those that hold only "@PAUSE@"; false at the
// bulletin's end.
bool StartLine(BulletinCursor& cursor) {
  const std::string_view bulletin = cursor.bulletin;
  while (cursor.next < bulletin.size()) {
    const std::size_t end = std::min(bulletin.find('\r', cursor.next), bulletin.size());
    if (bulletin.substr(cursor.next, end - cursor.next) != "@PAUSE@") {
      cursor.lineEnd = end;
      cursor.withinLine = true;
      return true;
    }
    cursor.next = PastLineEnd(bulletin, end);
  }
  return false;
}

}  // namespace

using Kind = BulletinPiece::Kind;

std::optional<BulletinPiece> NextPiece(BulletinCursor& cursor) {
  while (cursor.withinLine || StartLine(cursor)) {
    const std::string_view rest = cursor.bulletin.substr(cursor.next, cursor.lineEnd - cursor.next);
    if (rest.empty()) {
      cursor.withinLine = false;
      if (cursor.lineEnd == cursor.bulletin.size()) {
        return std::nullopt;  // a last line without a line end
      }
      cursor.next = PastLineEnd(cursor.bulletin, cursor.lineEnd);
      return BulletinPiece{.kind = Kind::LineEnd};
    }
    if (IsColorCode(rest)) {
      cursor.next += 4;
      return BulletinPiece{
          .kind = Kind::Colors,
          .colors = {platform::HexDigitValue(rest[2]) & 7, platform::HexDigitValue(rest[3])}};
    }
    if (const std::size_t length = ControlWordLength(rest); length > 0) {
      cursor.next += length;
      continue;  // a control word gives no piece
    }
    const std::size_t length = RunLength(rest);
    cursor.next += length;
    return BulletinPiece{.kind = Kind::Text, .text = rest.substr(0, length)};
  }
  return std::nullopt;
}

}  // namespace wendrop::viewer
