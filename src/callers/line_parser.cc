#include "callers/line_parser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "callers/number_reader.h"
#include "platform/text.h"
#include "scan/byte_search.h"

namespace wendrop::callers {

namespace {

// A split stops at the long form's 13 words: the words after them are never looked at.
constexpr std::size_t kLongFormWords = 13;
constexpr std::size_t kShortFormWords = 12;
using LineWords = std::array<scan::ByteRun, kLongFormWords>;

// Places of the words after the name, counted from its last word; the short form's one-word
// name puts each of them one word earlier than the long form does.
constexpr std::size_t kVerbAfterName = 1;
constexpr std::size_t kDateAfterName = 4;
constexpr std::size_t kTimeAfterName = 5;
constexpr std::size_t kSpeedAfterName = 7;
constexpr std::size_t kNodeAfterName = 11;

constexpr std::string_view kVerb = "logged";
constexpr std::string_view kLocalSpeed = "Local";

std::string_view WordText(const scan::ByteRun& word) {
  return std::string_view(word.data, word.size);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The name as listed: both words joined by a blank, at most 30 bytes, then cut before its first
// ":" or ";". Only plain printable ASCII makes a name, and every byte of the 30 is tested before
// the cut, so a tab or a code-page letter after such a mark still rejects the line. False for a
// rejected name. The name's words start the line, so where one blank joins them, as in nearly
// every log, the line's own first bytes are the name, read where they stand; the bytes joined
// anew are read back at once, which costs a processor more than reading the line.
bool ReadDisplayName(std::string_view line, std::string_view firstName, std::string_view lastName,
                     DisplayName& name) {
  char* const bytes = name.bytes.data();
  const std::size_t joinedSize = firstName.size() + 1 + lastName.size();
  const std::size_t size = std::min(joinedSize, kDisplayNameLength);
  std::span<const char> window;
  if (line.size() >= 32 && line[firstName.size()] == ' ' &&
      (lastName.empty() || lastName.data() == line.data() + firstName.size() + 1)) {
    std::memcpy(bytes, line.data(), kDisplayNameLength);
    window = std::span<const char>(line.data(), 32);
  } else {
    const std::size_t firstSize = std::min(firstName.size(), kDisplayNameLength);
    scan::CopyBytes(bytes, std::string_view(firstName.data(), firstSize));
    if (firstSize < kDisplayNameLength) {
      bytes[firstSize] = ' ';
      scan::CopyBytes(bytes + firstSize + 1,
                      std::string_view(lastName.data(), size - firstSize - 1));
    }
    window = name.bytes;
  }
  const std::optional<std::size_t> cut = scan::LengthBeforeMarkIfPrintable(window, size, ':', ';');
  if (!cut) {
    return false;
  }
  name.size = static_cast<std::uint8_t>(*cut);
  return true;
}

// A capital "E" marks error correction; the digits before it are the speed, "0" a local log-on.
// A word of up to nine digits with nothing or an "E" after them, as every modem's speed is, is
// read as it is found; any other goes the number reader's whole way.
void ReadSpeed(std::string_view speedWord, CallerRecord& record) {
  std::size_t digits = 0;
  std::int32_t value = 0;
  while (digits < speedWord.size() && digits < 9 && IsDigit(speedWord[digits])) {
    value = value * 10 + (speedWord[digits++] - '0');
  }
  std::size_t mark = digits;
  if (digits == 0 || (digits < speedWord.size() && speedWord[digits] != 'E')) {
    mark = std::min(platform::FindByte(speedWord, 'E'), speedWord.size());
    value = ReadNumber(std::string_view(speedWord.data(), mark));
  }
  // Formed here and stored once: a text stored and read straight back costs a stall.
  std::string_view speedText(speedWord.data(), mark);
  if (mark == 1 && speedWord[0] == '0') {
    speedText = kLocalSpeed;
    value = 0;
  }
  record.speedText = speedText;
  record.errorCorrection = mark < speedWord.size() ? "Yes" : " No";
  record.speed = value;
}

// The full stops in a node word are dropped, not read as a decimal point: "1.2" is node 12.
std::int32_t ReadNode(std::string_view nodeWord) {
  if (platform::FindByte(nodeWord, '.') == std::string_view::npos) {
    return ReadNumber(nodeWord);
  }
  return ReadNumber(platform::RemoveAll(nodeWord, "."));
}

// Takes a split candidate line apart by word position; `nameWords` is 2 for the long form, 1
// for the short. The verb goes first, as the test that rejects most lines that fail.
LineKind ReadLogOn(std::string_view line, const LineWords& words, std::size_t nameWords,
                   CallerRecord& record) {
  const auto word = [&](std::size_t afterName) {
    return WordText(words[nameWords - 1 + afterName]);
  };
  const std::string_view verb = word(kVerbAfterName);
  if (verb.size() != kVerb.size() || std::memcmp(verb.data(), kVerb.data(), kVerb.size()) != 0) {
    return LineKind::RejectedLogOn;
  }
  record.firstName = WordText(words[0]);
  record.lastName = nameWords == 2 ? WordText(words[1]) : std::string_view();
  if (!ReadDisplayName(line, record.firstName, record.lastName, record.displayName)) {
    return LineKind::RejectedLogOn;
  }
  record.date = word(kDateAfterName);
  record.time = word(kTimeAfterName);
  ReadSpeed(word(kSpeedAfterName), record);
  record.node = ReadNode(word(kNodeAfterName));
  return LineKind::LogOn;
}

// A line whose first byte makes it a log-on candidate: " on " (case as written) somewhere, and
// the words, found together.
[[gnu::noinline]] LineKind ReadCandidate(std::string_view line, CallerRecord& record) {
  LineWords words;  // left unset: only the words the split counts are read
  const std::size_t count = scan::SplitAtByteIfHolding(line, ' ', " on ", words);
  if (count == scan::kPatternAbsent) {
    return LineKind::Ignored;
  }
  if (count != kLongFormWords && count != kShortFormWords) {
    return LineKind::RejectedLogOn;
  }
  return ReadLogOn(line, words, count == kLongFormWords ? 2 : 1, record);
}

}  // namespace

LineKind ParseCallersLine(std::string_view line, CallerRecord& record) {
  if (line.empty()) {
    return LineKind::Ignored;
  }
  const auto first = static_cast<unsigned char>(line.front());
  if (first == '*') {
    return LineKind::CallOpener;
  }
  if (first <= 32) {
    return LineKind::Ignored;
  }
  return ReadCandidate(line, record);
}

ParsedLine ParseCallersLine(std::string_view line) {
  ParsedLine parsed;
  parsed.kind = ParseCallersLine(line, parsed.record);
  if (parsed.kind != LineKind::LogOn) {
    parsed.record = CallerRecord();
  }
  return parsed;
}

namespace plain {

namespace {

// The words of the text, at most `maxWords`, each a run of bytes other than the blank, taken
// one byte at a time: a byte after a blank starts a word, and the split ends where a word would
// start past the last one taken.
std::vector<std::string_view> SplitWords(std::string_view text, std::size_t maxWords) {
  std::vector<std::string_view> words;
  bool inWord = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == ' ') {
      inWord = false;
      continue;
    }
    if (!inWord) {
      if (words.size() == maxWords) {
        break;
      }
      words.push_back(text.substr(at, 0));
      inWord = true;
    }
    words.back() = std::string_view(words.back().data(), words.back().size() + 1);
  }
  return words;
}

}  // namespace

ParsedLine ParseCallersLine(std::string_view line) {
  ParsedLine parsed;
  if (platform::LeftText(line, 1) == "*") {
    parsed.kind = LineKind::CallOpener;
    return parsed;
  }
  if (line.empty() || static_cast<unsigned char>(line.front()) <= 32 ||
      platform::FindText(1, line, " on ") == 0) {
    return parsed;
  }
  const std::vector<std::string_view> words = SplitWords(line, kLongFormWords);
  parsed.kind = LineKind::RejectedLogOn;
  if (words.size() != kLongFormWords && words.size() != kShortFormWords) {
    return parsed;
  }
  const std::size_t name = words.size() == kLongFormWords ? 1 : 0;  // the name's last word
  CallerRecord record;
  record.firstName = words[0];
  record.lastName = name == 1 ? words[1] : std::string_view();
  const std::string_view verb = words[name + kVerbAfterName];
  record.date = words[name + kDateAfterName];
  record.time = words[name + kTimeAfterName];
  const std::string_view speedWord = words[name + kSpeedAfterName];
  record.node = ReadNumber(platform::RemoveAll(words[name + kNodeAfterName], "."));
  const std::string joined = platform::LeftText(
      platform::JoinText(platform::JoinText(record.firstName, " "), record.lastName), 30);
  for (const char c : joined) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 127) {
      return parsed;
    }
  }
  record.displayName = std::string_view(joined).substr(0, joined.find_first_of(":;"));
  if (verb != kVerb) {
    return parsed;
  }
  const int mark = platform::FindText(1, speedWord, "E");
  record.speedText =
      mark == 0 ? speedWord : speedWord.substr(0, static_cast<std::size_t>(mark - 1));
  record.errorCorrection = mark == 0 ? " No" : "Yes";
  if (record.speedText == "0") {
    record.speedText = kLocalSpeed;
  } else {
    record.speed = ReadNumber(record.speedText);
  }
  parsed.kind = LineKind::LogOn;
  parsed.record = record;
  return parsed;
}

}  // namespace plain

}  // namespace wendrop::callers
