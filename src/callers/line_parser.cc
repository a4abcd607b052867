#include "callers/line_parser.h"

#include <algorithm>
#include <optional>
#include <string>

#include "callers/number_reader.h"
#include "platform/text.h"

namespace wendrop::callers {

namespace {

constexpr std::int16_t kLongFormWords = 13;
constexpr std::int16_t kShortFormWords = 12;
constexpr std::size_t kDisplayNameLength = 30;

// Places of the words after the name, counted from its last word; the short form's one-word
// name puts each of them one word earlier than the long form does.
constexpr int kVerbAfterName = 1;
constexpr int kDateAfterName = 4;
constexpr int kTimeAfterName = 5;
constexpr int kSpeedAfterName = 7;
constexpr int kNodeAfterName = 11;

// Only plain printable ASCII makes a name: a tab or a code-page letter marks a line that is
// not the host's log-on line.
bool IsPlainName(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code <= 127;
  });
}

// The name as listed: both words joined, at most 30 bytes. Its bytes are tested before the cut
// at ":" or ";", so a byte after such a mark still rejects the line. None for a rejected name.
std::optional<std::string> ReadDisplayName(std::string_view firstName, std::string_view lastName) {
  std::string name = std::string(firstName) + ' ' + std::string(lastName);
  name.resize(std::min(name.size(), kDisplayNameLength));
  if (!IsPlainName(name)) {
    return std::nullopt;
  }
  return name.substr(0, name.find_first_of(":;"));
}

// A capital "E" marks error correction; the digits before it are the speed, "0" a local log-on.
void ReadSpeed(std::string_view speedWord, CallerRecord& record) {
  const std::size_t mark = speedWord.find('E');
  record.speedText = std::string(speedWord.substr(0, mark));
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
  return ReadNumber(platform::RemoveAll(nodeWord, "."));
}

// Takes a split candidate line apart by word position; `nameWords` is 2 for the long form, 1
// for the short.
LineKind ReadLogOn(const WordArray& words, int nameWords, CallerRecord& record) {
  const auto word = [&](int afterName) -> const std::string& {
    return words[static_cast<std::size_t>(nameWords - 1 + afterName)];
  };
  record.firstName = words[0];
  record.lastName = nameWords == 2 ? words[1] : std::string();
  record.date = word(kDateAfterName);
  record.time = word(kTimeAfterName);
  record.node = ReadNode(word(kNodeAfterName));
  const std::optional<std::string> displayName = ReadDisplayName(record.firstName, record.lastName);
  if (!displayName || word(kVerbAfterName) != "logged") {
    return LineKind::RejectedLogOn;
  }
  record.displayName = *displayName;
  ReadSpeed(word(kSpeedAfterName), record);
  return LineKind::LogOn;
}

}  // namespace

void SplitWords(std::string_view text, WordArray& words, std::int16_t maxWords, std::int16_t& count,
                char delimiter) {
  // The array has kMaxWords slots; a larger maxWords must not write past them.
  const int limit = std::clamp<int>(maxWords, 0, kMaxWords);
  count = 0;
  bool inWord = false;
  for (const char c : text) {
    if (c == delimiter) {
      inWord = false;
      continue;
    }
    if (!inWord) {
      if (count == limit) {
        return;
      }
      ++count;
      inWord = true;
    }
    words[static_cast<std::size_t>(count - 1)] += c;
  }
}

ParsedLine ParseCallersLine(std::string_view line) {
  if (!line.empty() && line.front() == '*') {
    return {LineKind::CallOpener, {}};
  }
  if (line.empty() || static_cast<unsigned char>(line.front()) <= 32) {
    return {LineKind::Ignored, {}};
  }
  if (line.find(" on ") == std::string_view::npos) {
    return {LineKind::Ignored, {}};
  }
  // A fresh array for each line: SplitWords appends, so its slots must start empty, and
  // nothing of one line can reach the next.
  WordArray words;
  std::int16_t count = 0;
  SplitWords(line, words, kMaxWords, count, ' ');
  if (count != kLongFormWords && count != kShortFormWords) {
    return {LineKind::RejectedLogOn, {}};
  }
  ParsedLine parsed;
  parsed.kind = ReadLogOn(words, count == kLongFormWords ? 2 : 1, parsed.record);
  if (parsed.kind != LineKind::LogOn) {
    parsed.record = CallerRecord();
  }
  return parsed;
}

}  // namespace wendrop::callers
