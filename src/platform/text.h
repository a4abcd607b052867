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
// a-z to A-Z alone, as DOS upper-cases file names; every other byte stays.
inline unsigned char UpperCaseAscii(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// The value of a hex digit of either case, 0 to 15; -1 for any other byte.
int HexDigitValue(char c);

}  // namespace wendrop::platform
