#include "callers/line_parser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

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
constexpr int kVerbAfterName = 1;
constexpr int kDateAfterName = 4;
constexpr int kTimeAfterName = 5;
constexpr int kSpeedAfterName = 7;
constexpr int kNodeAfterName = 11;

std::string_view WordText(const scan::ByteRun& word) {
  return std::string_view(word.data, word.size);
}

// The name as listed: both words joined by a blank, at most 30 bytes, then cut before its first
// ":" or ";". Only plain printable ASCII makes a name, and every byte of the 30 is tested before
// the cut, so a tab or a code-page letter after such a mark still rejects the line. False for a
// rejected name.
bool ReadDisplayName(std::string_view firstName, std::string_view lastName, DisplayName& name) {
  std::size_t size = firstName.copy(name.bytes.data(), kDisplayNameLength);
  if (size < kDisplayNameLength) {
    name.bytes[size++] = ' ';
    size += lastName.copy(name.bytes.data() + size, kDisplayNameLength - size);
  }
  const std::optional<std::size_t> cut =
      scan::LengthBeforeMarkIfPrintable(name.bytes, size, ':', ';');
  if (!cut) {
    return false;
  }
  name.size = static_cast<std::uint8_t>(*cut);
  return true;
}

// A capital "E" marks error correction; the digits before it are the speed, "0" a local log-on.
void ReadSpeed(std::string_view speedWord, CallerRecord& record) {
  const std::size_t mark = platform::FindByte(speedWord, 'E');
  record.speedText = speedWord.substr(0, mark);
  record.errorCorrection = mark == std::string_view::npos ? " No" : "Yes";
  if (record.speedText == "0") {
    record.speedText = "Local";
    record.speed = 0;
    return;
  }
  record.speed = ReadNumber(record.speedText);
}

// The full stops in a node word are dropped, not read as a decimal point: "1.2" is node 12.
std::int32_t ReadNode(std::string_view nodeWord) {
  if (platform::FindByte(nodeWord, '.') == std::string_view::npos) {
    return ReadNumber(nodeWord);
  }
  return ReadNumber(platform::RemoveAll(nodeWord, "."));
}

// Takes a split candidate line apart by word position; `nameWords` is 2 for the long form, 1
// for the short.
LineKind ReadLogOn(const LineWords& words, int nameWords, CallerRecord& record) {
  const auto word = [&](int afterName) {
    return WordText(words[static_cast<std::size_t>(nameWords - 1 + afterName)]);
  };
  record.firstName = WordText(words[0]);
  if (nameWords == 2) {
    record.lastName = WordText(words[1]);
  }
  record.date = word(kDateAfterName);
  record.time = word(kTimeAfterName);
  record.node = ReadNode(word(kNodeAfterName));
  if (!ReadDisplayName(record.firstName, record.lastName, record.displayName) ||
      word(kVerbAfterName) != "logged") {
    return LineKind::RejectedLogOn;
  }
  ReadSpeed(word(kSpeedAfterName), record);
  return LineKind::LogOn;
}

// What the first byte and " on " (case as written) alone tell of a line; LogOn here means a
// candidate that is still to be split into words.
LineKind KindBeforeSplit(std::string_view line) {
  if (!line.empty() && line.front() == '*') {
    return LineKind::CallOpener;
  }
  if (line.empty() || static_cast<unsigned char>(line.front()) <= 32) {
    return LineKind::Ignored;
  }
  return scan::ContainsFourBytes(line, " on ") ? LineKind::LogOn : LineKind::Ignored;
}

}  // namespace

ParsedLine ParseCallersLine(std::string_view line) {
  ParsedLine parsed;
  parsed.kind = KindBeforeSplit(line);
  if (parsed.kind != LineKind::LogOn) {
    return parsed;
  }
  LineWords words;  // left unset: only the words the split counts are read
  const std::size_t count = scan::SplitAtByte(line, ' ', words);
  if (count == kLongFormWords || count == kShortFormWords) {
    parsed.kind = ReadLogOn(words, count == kLongFormWords ? 2 : 1, parsed.record);
  } else {
    parsed.kind = LineKind::RejectedLogOn;
  }
  if (parsed.kind != LineKind::LogOn) {
    parsed.record = CallerRecord();
  }
  return parsed;
}

}  // namespace wendrop::callers
