#pragma once

// A small terminal for the tests of live drawing: enough of the control sequences to rebuild the
// screen from what was sent to it, and to tell whether anything else slipped through.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/console.h"

namespace wendrop::platform {

struct TerminalPicture {
  ScreenCell cells[kScreenRows][kScreenColumns];
  int row = 1;
  int column = 1;
  unsigned char attribute = 0x07;
  bool cursorVisible = true;
  bool cursorHiddenWhileDrawing = true;
  int bells = 0;
  int colorSequences = 0;
  std::string stray;  // bytes that are neither a known sequence nor a glyph
};

inline unsigned char ByteOfGlyph(std::string_view glyph) {
  for (int byte = 1; byte < 256; ++byte) {
    if (Cp437Glyph(static_cast<unsigned char>(byte)) == glyph) {
      return static_cast<unsigned char>(byte);
    }
  }
  return 0;
}

// PC colour of an ANSI colour offset: the terminal's order is red, green, yellow, blue.
inline int PcColorOf(int ansiOffset) {
  constexpr int kPcColors[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcColors[ansiOffset];
}

// A number parameter of a sequence; an empty one stands for `omitted`.
inline int ParameterValue(std::string_view text, int omitted) {
  return text.empty() ? omitted : std::stoi(std::string(text));
}

inline void ApplyColors(TerminalPicture& picture, std::string_view parameters) {
  int foreground = picture.attribute & 0x0F;
  int background = (picture.attribute >> 4) & 7;
  bool blink = (picture.attribute & 0x80) != 0;
  for (std::size_t start = 0; start <= parameters.size();) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const int code = ParameterValue(parameters.substr(start, end - start), 0);
    if (code == 0) {
      foreground = 7;
      background = 0;
      blink = false;
    } else if (code == 5) {
      blink = true;
    } else if (code >= 30 && code <= 37) {
      foreground = PcColorOf(code - 30);
    } else if (code >= 90 && code <= 97) {
      foreground = 8 + PcColorOf(code - 90);
    } else if (code >= 40 && code <= 47) {
      background = PcColorOf(code - 40);
    } else {
      picture.stray += "SGR " + std::to_string(code) + " ";
    }
    start = end + 1;
  }
  picture.attribute =
      static_cast<unsigned char>((blink ? 0x80 : 0) | (background << 4) | foreground);
}

inline void ApplySequence(TerminalPicture& picture, std::string_view parameters, char final) {
  if (final == 'H') {
    const std::size_t semicolon = std::min(parameters.find(';'), parameters.size());
    picture.row = ParameterValue(parameters.substr(0, semicolon), 1);
    picture.column =
        ParameterValue(parameters.substr(std::min(semicolon + 1, parameters.size())), 1);
  } else if (final == 'm') {
    ++picture.colorSequences;
    ApplyColors(picture, parameters);
  } else if (parameters == "?25" && (final == 'l' || final == 'h')) {
    picture.cursorVisible = final == 'h';
  } else if (final == 'K' && parameters == "2" && picture.row >= 1 && picture.row <= kScreenRows) {
    for (ScreenCell& cell : picture.cells[picture.row - 1]) {
      cell = {' ', picture.attribute};
    }
  } else if (!(final == 'J' && parameters == "2")) {
    picture.stray += "ESC[" + std::string(parameters) + final + " ";
  }
}

inline void PutGlyph(TerminalPicture& picture, std::string_view glyph) {
  if (picture.cursorVisible) {
    picture.cursorHiddenWhileDrawing = false;
  }
  if (picture.row < 1 || picture.row > kScreenRows || picture.column < 1 ||
      picture.column > kScreenColumns) {
    picture.stray += "glyph off the screen ";
    return;
  }
  picture.cells[picture.row - 1][picture.column - 1] = {ByteOfGlyph(glyph), picture.attribute};
  ++picture.column;
}

inline TerminalPicture PictureOf(std::string_view output) {
  TerminalPicture picture;
  for (std::size_t at = 0; at < output.size();) {
    const auto byte = static_cast<unsigned char>(output[at]);
    if (byte == 0x1b && at + 1 < output.size() && output[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < output.size() && (std::isdigit(static_cast<unsigned char>(output[end])) ||
                                     output[end] == ';' || output[end] == '?')) {
        ++end;
      }
      ApplySequence(picture, output.substr(at + 2, end - at - 2), output[end]);
      at = end + 1;
    } else if (byte == '\a') {
      ++picture.bells;
      ++at;
    } else if (byte < 0x20 || byte == 0x7f) {
      picture.stray += "control " + std::to_string(byte) + " ";
      ++at;
    } else {
      const std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
      PutGlyph(picture, output.substr(at, length));
      at += length;
    }
  }
  return picture;
}

}  // namespace wendrop::platform
