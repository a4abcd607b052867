#include "platform/text.h"

#include "fault.h"
#include "platform/fault_locations.h"

namespace wendrop::platform {

void CheckTextLength(std::size_t length, std::int32_t location) {
  if (length > kMaxTextLength) {
    RaiseFault(kFaultStringTooLong, location);
  }
}

std::string LeftText(std::string_view s, int n) {
  RequireRange(n >= 0, kLocationLeftTextCount);
  return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string MidText(std::string_view s, int start) {
  RequireRange(start >= 1, kLocationMidTextStart);
  const auto from = static_cast<std::size_t>(start - 1);
  // substr throws for an offset past the end, so a start beyond s is answered first: for "abc",
  // start 3 gives "c" and start 5 an empty text.
  return from >= s.size() ? std::string() : std::string(s.substr(from));
}

std::string MidText(std::string_view s, int start, int n) {
  RequireRange(start >= 1 && n >= 0, kLocationMidTextStartOrCount);
  const auto from = static_cast<std::size_t>(start - 1);
  return from >= s.size() ? std::string()
                          : std::string(s.substr(from, static_cast<std::size_t>(n)));
}

int FindText(int start, std::string_view s, std::string_view p) {
  RequireRange(start >= 1, kLocationFindTextStart);
  const auto from = static_cast<std::size_t>(start - 1);
  // Comes before the test for an empty p, so an empty s gives 0 even then.
  if (from >= s.size()) {
    return 0;
  }
  if (p.empty()) {
    return start;
  }
  const auto at = s.find(p, from);
  // find counts from 0 and the result from 1: "b" in "abc" is found at 1 and gives 2, which leaves
  // 0 free for not found.
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string RemoveAll(std::string_view s, std::string_view p) {
  if (s.empty() || p.empty() || p.size() > s.size()) {
    return std::string(s);
  }
  std::string result;
  result.reserve(s.size());
  std::size_t from = 0;
  // Searches s and not the result, so a p that a removal brings together stays: "aabb" without
  // "ab" gives "ab".
  for (auto at = s.find(p); at != std::string_view::npos; at = s.find(p, from)) {
    result.append(s.substr(from, at - from));
    from = at + p.size();
  }
  result.append(s.substr(from));
  return result;
}

std::string RepeatChar(int n, std::string_view c) {
  RequireRange(n >= 0 && !c.empty(), kLocationRepeatCharCountOrChar);
  // The range check has to come first: a negative n would turn into a huge size here and raise
  // fault 15 instead of 5.
  CheckTextLength(static_cast<std::size_t>(n), kLocationRepeatCharLength);
  return std::string(static_cast<std::size_t>(n), c.front());
}

std::string CharText(int code) {
  RequireRange(code >= 0 && code <= 255, kLocationCharTextCode);
  return std::string(1, static_cast<char>(code));
}

std::string JoinText(std::string_view a, std::string_view b) {
  CheckTextLength(a.size() + b.size(), kLocationJoinTextLength);
  std::string result;
  result.reserve(a.size() + b.size());
  result.append(a);
  result.append(b);
  return result;
}

unsigned char UpperCaseByte(unsigned char byte) {
  switch (byte) {
    case 129:
      return 154;  // ü Ü
    case 130:
      return 144;  // é É
    case 132:
      return 142;  // ä Ä
    case 134:
      return 143;  // å Å
    case 135:
      return 128;  // ç Ç
    case 148:
      return 153;  // ö Ö
    case 164:
      return 165;  // ñ Ñ
    default:
      return UpperCaseAscii(byte);
  }
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    // 'C' is 2 past 'A' and gives 12.
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

std::string UpperCase(std::string_view s) {
  // Each byte is replaced in place in this copy, so the length never changes.
  std::string result(s);
  for (char& c : result) {
    c = static_cast<char>(UpperCaseByte(static_cast<unsigned char>(c)));
  }
  return result;
}

}  // namespace wendrop::platform
