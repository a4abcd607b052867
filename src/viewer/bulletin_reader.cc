#include "viewer/bulletin_reader.h"

#include <algorithm>
#include <cstring>

#include "bulletin/bulletin_format.h"
#include "platform/console.h"
#include "platform/text.h"

namespace wendrop::viewer {

namespace {

using bulletin::kBackgroundDigitAt;
using bulletin::kColorCodeLength;
using bulletin::kForegroundDigitAt;
using bulletin::kPauseWord;

// Whether `text` starts with a colour code.
bool IsColorCode(std::string_view text) {
  return text.size() >= kColorCodeLength && text.starts_with(bulletin::kColorCodeLead) &&
         platform::HexDigitValue(text[kBackgroundDigitAt]) >= 0 &&
         platform::HexDigitValue(text[kForegroundDigitAt]) >= 0;
}

std::size_t ControlWordLength(std::string_view text) {
  for (const std::string_view word : bulletin::kControlWords) {
    if (text.starts_with(word)) {
      return word.size();
    }
  }
  return 0;
}

// Every code and control word starts with kCodeStart: the bytes before the first one go out as
// one run. When `cut`, the text ends at the edge of the bytes at hand, not at the line's end, so
// a run also stops at a kCodeStart too near that edge to tell what it starts.
std::size_t RunLength(std::string_view text, bool cut) {
  for (std::size_t at = text.find(bulletin::kCodeStart); at != std::string_view::npos;
       at = text.find(bulletin::kCodeStart, at + 1)) {
    const std::string_view rest = text.substr(at);
    if (IsColorCode(rest) || ControlWordLength(rest) > 0 ||
        (cut && rest.size() < bulletin::kLongestCode)) {
      return at;
    }
  }
  return text.size();
}

// Where the line after the one that ends at `end` (its CR, or the end of the bytes) starts.
std::size_t PastLineEnd(std::string_view bytes, std::size_t end) {
  if (end == bytes.size()) {
    return end;
  }
  ++end;
  return end < bytes.size() && bytes[end] == '\n' ? end + 1 : end;
}

// Enters the next line to show, stepping over those that hold only "@PAUSE@"; false when the
// bytes at hand run out, or when more must follow to tell whether the line is one of those.
bool StartLine(BulletinCursor& cursor) {
  const std::string_view bytes = cursor.bulletin;
  while (cursor.next < bytes.size()) {
    const std::string_view rest = bytes.substr(cursor.next);
    if (rest.starts_with(kPauseWord) &&
        (rest.size() == kPauseWord.size() || rest[kPauseWord.size()] == '\r')) {
      // The line ends at the bulletin's end, or at a CR whose LF may be yet to come.
      if (cursor.moreFollows && rest.size() <= kPauseWord.size() + 1) {
        return false;
      }
      cursor.next = PastLineEnd(bytes, cursor.next + kPauseWord.size());
      continue;
    }
    if (cursor.moreFollows && rest.size() < kPauseWord.size() && kPauseWord.starts_with(rest)) {
      return false;
    }
    cursor.lineEnd = std::min(bytes.find('\r', cursor.next), bytes.size());
    cursor.withinLine = true;
    return true;
  }
  return false;
}

}  // namespace

using Kind = BulletinPiece::Kind;

std::optional<BulletinPiece> NextPiece(BulletinCursor& cursor) {
  while (cursor.withinLine || StartLine(cursor)) {
    const std::size_t size = cursor.bulletin.size();
    const std::string_view rest = cursor.bulletin.substr(cursor.next, cursor.lineEnd - cursor.next);
    const bool cut = cursor.moreFollows && cursor.lineEnd == size;
    if (rest.empty()) {
      if (cursor.lineEnd == size) {
        // The line goes on in the next block, or is a last line without a line end.
        cursor.withinLine = cursor.moreFollows;
        return std::nullopt;
      }
      if (cursor.moreFollows && cursor.lineEnd + 1 == size) {
        return std::nullopt;  // a CR whose LF may be yet to come
      }
      cursor.withinLine = false;
      cursor.next = PastLineEnd(cursor.bulletin, cursor.lineEnd);
      return BulletinPiece{.kind = Kind::LineEnd};
    }
    if (IsColorCode(rest)) {
      cursor.next += kColorCodeLength;
      return BulletinPiece{.kind = Kind::Colors,
                           .colors = {platform::HexDigitValue(rest[kBackgroundDigitAt]) & 7,
                                      platform::HexDigitValue(rest[kForegroundDigitAt])}};
    }
    if (const std::size_t length = ControlWordLength(rest); length > 0) {
      cursor.next += length;
      continue;  // a control word gives no piece
    }
    const std::size_t length = RunLength(rest, cut);
    if (length == 0) {
      return std::nullopt;  // an "@" that the next block tells about
    }
    cursor.next += length;
    return BulletinPiece{.kind = Kind::Text, .text = rest.substr(0, length)};
  }
  return std::nullopt;
}

std::size_t KeepUnread(const BulletinCursor& cursor, char* buffer) {
  const std::string_view unread = cursor.bulletin.substr(cursor.next);
  std::memmove(buffer, unread.data(), unread.size());
  return unread.size();
}

void ReadOn(BulletinCursor& cursor, std::string_view bytes, bool moreFollows) {
  cursor.bulletin = bytes;
  cursor.moreFollows = moreFollows;
  cursor.next = 0;
  if (cursor.withinLine) {
    cursor.lineEnd = std::min(bytes.find('\r'), bytes.size());
  }
}

bool CellStartsRow(ScreenRow& row) {
  if (row.column == platform::kScreenColumns) {
    row.column = 1;
    return true;
  }
  ++row.column;
  return false;
}

}  // namespace wendrop::viewer
