#include "callers/line_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>

#include "callers/number_reader.h"
#include "platform/byte_search.h"
#include "platform/text.h"

namespace wendrop::callers {

namespace {

// The run's one word array. Only the slots a line's split filled are read, so what an earlier
// line left in the others never counts; a fresh array for every line would cost the zeroing of
// all 13 slots, which on a log of millions of lines is more than the split.
WordArray lineWords;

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

// The name as listed when its words are not one run of the line, joined here with room to look
// at 32 bytes at once: like the line the record views, it lasts until the next line is parsed.
std::array<char, 32> joinedName;

// The name as listed: both words joined by a blank, at most 30 bytes, then cut before its first
// ":" or ";". Only plain printable ASCII makes a name, and every byte of the 30 is tested before
// the cut, so a tab or a code-page letter after such a mark still rejects the line. False for a
// rejected name. Where the words stand one blank apart, as a host writes them, the joined name
// is a run of the line, up to `lineEnd`, and is viewed there.
bool ReadDisplayName(std::string_view firstName, std::string_view lastName, const char* lineEnd,
                     std::string_view& name) {
  const char* const afterFirst = firstName.data() + firstName.size();
  std::size_t size = std::min(firstName.size() + 1 + lastName.size(), kDisplayNameLength);
  const char* bytes = firstName.data();
  // In the short form the blank after the one word is the line's own.
  const bool oneRun = firstName.size() >= kDisplayNameLength || lastName.empty() ||
                      lastName.data() == afterFirst + 1;
  if (!oneRun || lineEnd - bytes < static_cast<std::ptrdiff_t>(joinedName.size())) {
    size = std::min(firstName.size(), kDisplayNameLength);
    platform::CopyBytes(joinedName.data(), std::string_view(firstName.data(), size));
    if (size < kDisplayNameLength) {
      joinedName[size++] = ' ';
      const std::size_t taken = std::min(lastName.size(), kDisplayNameLength - size);
      platform::CopyBytes(joinedName.data() + size, std::string_view(lastName.data(), taken));
      size += taken;
    }
    bytes = joinedName.data();
  }
  const platform::ByteFlags found = platform::FlagBytes32(bytes, size, ':', ';');
  if (found.unprintable != 0) {
    return false;
  }
  const std::size_t cut =
      found.marked == 0 ? size : static_cast<std::size_t>(std::countr_zero(found.marked));
  name = std::string_view(bytes, cut);
  return true;
}

// A capital "E" marks error correction; the digits before it are the speed, "0" a local log-on.
void ReadSpeed(std::string_view speedWord, CallerRecord& record) {
  const std::size_t mark = platform::FindByte(speedWord, 'E');
  record.speedText = speedWord.substr(0, mark);
  record.errorCorrection = mark == std::string_view::npos ? " No" : "Yes";
  if (platform::IsText(record.speedText, "0")) {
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
LineKind ReadLogOn(const WordArray& words, int nameWords, const char* lineEnd,
                   CallerRecord& record) {
  const auto word = [&](int afterName) {
    return words[static_cast<std::size_t>(nameWords - 1 + afterName)];
  };
  record.firstName = words[0];
  if (nameWords == 2) {
    record.lastName = words[1];
  }
  record.date = word(kDateAfterName);
  record.time = word(kTimeAfterName);
  record.node = ReadNode(word(kNodeAfterName));
  if (!ReadDisplayName(record.firstName, record.lastName, lineEnd, record.displayName) ||
      !platform::IsText(word(kVerbAfterName), "logged")) {
    return LineKind::RejectedLogOn;
  }
  ReadSpeed(word(kSpeedAfterName), record);
  return LineKind::LogOn;
}

// What the first byte and " on " alone tell of a line; LogOn here means a candidate that is
// still to be split into words.
LineKind KindBeforeSplit(std::string_view line) {
  if (!line.empty() && line.front() == '*') {
    return LineKind::CallOpener;
  }
  if (line.empty() || static_cast<unsigned char>(line.front()) <= 32) {
    return LineKind::Ignored;
  }
  return platform::ContainsFourBytes(line, " on ") ? LineKind::LogOn : LineKind::Ignored;
}

}  // namespace

void SplitWords(std::string_view text, WordArray& words, std::int16_t maxWords, std::int16_t& count,
                char delimiter) {
  // The array has kMaxWords slots; a larger maxWords must not write past them.
  const auto limit = static_cast<std::size_t>(std::clamp<int>(maxWords, 0, kMaxWords));
  count = static_cast<std::int16_t>(
      platform::SplitAtByte(text, delimiter, std::span(words).first(limit)));
}

ParsedLine ParseCallersLine(std::string_view line) {
  ParsedLine parsed;
  parsed.kind = KindBeforeSplit(line);
  if (parsed.kind != LineKind::LogOn) {
    return parsed;
  }
  std::int16_t count = 0;
  SplitWords(line, lineWords, kMaxWords, count, ' ');
  if (count == kLongFormWords || count == kShortFormWords) {
    parsed.kind = ReadLogOn(lineWords, count == kLongFormWords ? 2 : 1, line.data() + line.size(),
                            parsed.record);
  } else {
    parsed.kind = LineKind::RejectedLogOn;
  }
  if (parsed.kind != LineKind::LogOn) {
    parsed.record = CallerRecord();
  }
  return parsed;
}

}  // namespace wendrop::callers
