#include "platform/visible_name.h"

namespace wendrop::platform {

namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 character that `text` starts with, 0 when it starts with none.
// Overlong forms, surrogates and code points past U+10FFFF are not valid.
std::size_t CharacterLength(std::string_view text) {
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the bounds of the second byte, narrower after some leads
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t at = 2; at < length; ++at) {
    if (!IsContinuation(byte(at))) {
      return 0;
    }
  }
  return length;
}

bool IsControl(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  const bool c1 = lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
  return lead < 0x20 || lead == 0x7F || c1;
}

// Writes "\xHH" for each byte at `out`; gives how many bytes it wrote.
std::size_t PutHex(std::string_view bytes, char* out) {
  constexpr char kHex[] = "0123456789abcdef";
  std::size_t length = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out[length++] = '\\';
    out[length++] = 'x';
    out[length++] = kHex[byte >> 4];
    out[length++] = kHex[byte & 15];
  }
  return length;
}

}  // namespace

std::string_view TakeVisiblePiece(std::string_view& name, std::span<char> room) {
  std::size_t used = 0;
  while (!name.empty() && room.size() - used >= kLongestVisibleCharacter) {
    const std::size_t length = CharacterLength(name);
    const std::string_view character = name.substr(0, length == 0 ? 1 : length);
    char* const at = room.data() + used;
    used += length == 0 || IsControl(character) ? PutHex(character, at)
                                                : character.copy(at, character.size());
    name.remove_prefix(character.size());
  }
  return std::string_view(room.data(), used);
}

std::string VisibleName(std::string_view name) {
  std::string out;
  char room[256];
  while (!name.empty()) {
    out += TakeVisiblePiece(name, room);
  }
  return out;
}

}  // namespace wendrop::platform
