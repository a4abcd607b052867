#pragma once

// Texts are byte strings of code page 437, compared as unsigned bytes; nothing is converted.
// The helpers count positions from 1 and raise fault 5 on a count or start out of range, the
// edges on which the setup-file and callers-log parsers rely.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace wendrop::platform {

// The longest text the program handles; building a longer one raises fault 15.
inline constexpr std::size_t kMaxTextLength = 32750;

// Raises fault 15 at `location` when `length` is past the text limit.
void CheckTextLength(std::size_t length, std::int32_t location);

// Whether `text` is exactly the literal. Its length is known where this is compiled, so one of
// 4 to 8 bytes is compared as two overlapping 4-byte words rather than by a library call: the
// callers-log pass asks this of millions of words.
template <std::size_t N>
bool IsText(std::string_view text, const char (&literal)[N]) {
  constexpr std::size_t kSize = N - 1;
  if (text.size() != kSize) {
    return false;
  }
  if constexpr (kSize >= 4 && kSize <= 8) {
    const auto word = [](const char* bytes) {
      std::uint32_t value = 0;
      std::memcpy(&value, bytes, sizeof value);
      return value;
    };
    return word(text.data()) == word(literal) &&
           word(text.data() + kSize - 4) == word(literal + kSize - 4);
  }
  for (std::size_t at = 0; at < kSize; ++at) {
    if (text[at] != literal[at]) {
      return false;
    }
  }
  return true;
}

// Copies the bytes to `to`. Most texts copied on the hot path are a few bytes: two overlapping
// word copies place them faster than a call, and read and write nothing outside them.
inline void CopyBytes(char* to, std::string_view bytes) {
  const char* from = bytes.data();
  const std::size_t size = bytes.size();
  if (size > 16) {
    std::memcpy(to, from, size);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// The place of the first `byte` in `text`, or npos: a plain loop, which for the few bytes of a
// word is quicker than a library search.
inline std::size_t FindByte(std::string_view text, char byte) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == byte) {
      return at;
    }
  }
  return std::string_view::npos;
}

// The first n bytes (all of s when n is past its end). n < 0: fault 5.
std::string LeftText(std::string_view s, int n);
// The bytes from `start` to the end (empty past the end). start < 1: fault 5.
std::string MidText(std::string_view s, int start);
// At most n bytes from `start`. start < 1 or n < 0: fault 5.
std::string MidText(std::string_view s, int start, int n);

// Position of the first p in s at or after `start`, 0 if none; `start` when p is empty and
// `start` is within s. start < 1: fault 5.
int FindText(int start, std::string_view s, std::string_view p);
// s with every p removed, left to right without overlaps.
std::string RemoveAll(std::string_view s, std::string_view p);

// n copies of the first byte of c. n < 0 or c empty: fault 5; n past the text limit: fault 15.
std::string RepeatChar(int n, std::string_view c);
// The one-byte text of `code`. Outside 0 to 255: fault 5.
std::string CharText(int code);
// a followed by b; a result past the text limit: fault 15.
std::string JoinText(std::string_view a, std::string_view b);

// a-z to A-Z and the seven accented letters of code page 437 that have a capital
// (ü é ä å ç ö ñ); every other byte stays.
std::string UpperCase(std::string_view s);
unsigned char UpperCaseByte(unsigned char byte);

}  // namespace wendrop::platform
