#include "viewer/bulletin_view.h"

#include <algorithm>

#include "platform/code_page.h"

namespace wendrop::viewer {

namespace {

constexpr std::string_view kControlWords[] = {"@CLS@", "@MOREON@", "@PAUSE@"};

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  if (digit >= 'A' && digit <= 'F') {
    return digit - 'A' + 10;
  }
  if (digit >= 'a' && digit <= 'f') {
    return digit - 'a' + 10;
  }
  return -1;
}

// A PC colour has blue in bit 0 and red in bit 2; a terminal colour has them the other way round.
int AnsiColorOffset(int pcColor) {
  constexpr int kOffsets[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOffsets[pcColor & 7];
}

std::string ColourSequence(int background, int foreground) {
  const int ansiForeground = (foreground >= 8 ? 90 : 30) + AnsiColorOffset(foreground);
  return "\x1b[" + std::to_string(ansiForeground) + ";" +
         std::to_string(40 + AnsiColorOffset(background)) + "m";
}

bool IsColourCode(std::string_view text) {
  return text.size() >= 4 && text.starts_with("@X") && HexValue(text[2]) >= 0 &&
         HexValue(text[3]) >= 0;
}

std::size_t ControlWordLength(std::string_view text) {
  for (const std::string_view word : kControlWords) {
    if (text.starts_with(word)) {
      return word.size();
    }
  }
  return 0;
}

void RenderLine(std::string_view line, ViewForm form, std::string& out) {
  for (std::size_t at = 0; at < line.size();) {
    const std::string_view rest = line.substr(at);
    if (const std::size_t length = ControlWordLength(rest); length > 0) {
      at += length;
    } else if (IsColourCode(rest)) {
      if (form == ViewForm::Colour) {
        out += ColourSequence(HexValue(rest[2]), HexValue(rest[3]));
      }
      at += 4;
    } else {
      out += platform::Cp437Glyph(static_cast<unsigned char>(rest[0]));
      ++at;
    }
  }
}

}  // namespace

std::string RenderBulletin(std::string_view bulletin, ViewForm form) {
  std::string out = form == ViewForm::Colour ? ColourSequence(0, 7) : "";
  for (std::size_t start = 0; start < bulletin.size();) {
    const std::size_t end = std::min(bulletin.find('\r', start), bulletin.size());
    const std::string_view line = bulletin.substr(start, end - start);
    const bool ended = end < bulletin.size();
    start = end + 1;
    if (ended && start < bulletin.size() && bulletin[start] == '\n') {
      ++start;
    }
    if (line == "@PAUSE@") {
      continue;
    }
    RenderLine(line, form, out);
    if (ended) {
      out += "\n";
    }
  }
  if (form == ViewForm::Colour) {
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace wendrop::viewer
