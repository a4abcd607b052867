#include "callers/line_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "callers/number_reader.h"
#include "platform/simd.h"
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

// Bit k tells whether byte k of the name is outside plain printable ASCII, or a mark that cuts
// the name. The SSE2 steps look at the 32 bytes from `bytes`, those past the name unasked.
struct NameBytes {
  std::uint32_t rejected = 0;
  std::uint32_t marks = 0;
};

NameBytes LookAtName(const char* bytes, std::size_t size) {
  NameBytes found;
#if defined(WENDROP_SSE2)
  for (std::size_t at = 0; at < 32; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    // Compared as signed bytes, 128 to 255 are below 32 too.
    const __m128i rejected = _mm_cmplt_epi8(chunk, _mm_set1_epi8(32));
    const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(':')),
                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8(';')));
    found.rejected |= static_cast<std::uint32_t>(_mm_movemask_epi8(rejected)) << at;
    found.marks |= static_cast<std::uint32_t>(_mm_movemask_epi8(marks)) << at;
  }
  const std::uint32_t inName = (std::uint32_t{1} << size) - 1;  // size is at most 30
  found.rejected &= inName;
  found.marks &= inName;
#else
  for (std::size_t at = 0; at < size; ++at) {
    const auto code = static_cast<unsigned char>(bytes[at]);
    found.rejected |= std::uint32_t{code < 32 || code > 127} << at;
    found.marks |= std::uint32_t{code == ':' || code == ';'} << at;
  }
#endif
  return found;
}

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
  const NameBytes found = LookAtName(bytes, size);
  if (found.rejected != 0) {
    return false;
  }
  const std::size_t cut =
      found.marks == 0 ? size : static_cast<std::size_t>(std::countr_zero(found.marks));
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

// " on " anywhere in the line, case as written. Eight bytes are looked at at once: the places
// where a blank stands three bytes before another are found together, and only those are
// compared whole. Most lines hold many blanks, and a search that stops at each costs more.
bool ContainsOn(std::string_view line) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
  const auto isOnAt = [line](std::size_t at) {
    return line[at + 1] == 'o' && line[at + 2] == 'n' && line[at + 3] == ' ';
  };
  std::size_t at = 0;
  // Each step looks at the places from `at` to `at` + 4, whose " on " lies within the 8 bytes.
  for (; at + 8 <= line.size(); at += 5) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, line.data() + at, sizeof chunk);
    const std::uint64_t differs = chunk ^ kBlanks;
    const std::uint64_t blanks = ~(((differs & kLowBits) + kLowBits) | differs | kLowBits);
    // A blank in byte k and in byte k + 3: bit 8k + 7 of `pairs`, for k from 0 to 4.
    std::uint64_t pairs = blanks & (blanks >> 24);
    while (pairs != 0) {
      if (isOnAt(at + static_cast<std::size_t>(std::countr_zero(pairs) / 8))) {
        return true;
      }
      pairs &= pairs - 1;
    }
  }
  for (; at + 4 <= line.size(); ++at) {
    if (line[at] == ' ' && isOnAt(at)) {
      return true;
    }
  }
  return false;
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
  return ContainsOn(line) ? LineKind::LogOn : LineKind::Ignored;
}

// Bit k tells whether byte k of the up to 64 bytes from `bytes` is `delimiter`; the places
// past `size` count as delimiters, so that a word that runs to the end of the text ends there.
std::uint64_t DelimiterMask(const char* bytes, std::size_t size, char delimiter) {
  const std::size_t taken = std::min<std::size_t>(size, 64);
  std::uint64_t mask = taken == 64 ? 0 : ~std::uint64_t{0} << taken;
  std::size_t at = 0;
#if defined(WENDROP_SSE2)
  const __m128i wanted = _mm_set1_epi8(delimiter);
  for (; at + 16 <= taken; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
    mask |= std::uint64_t{found} << at;
  }
  if (at < taken && taken >= 16) {
    // The last bytes, as the tail of the 16 that end with them: nothing past the text is read.
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + taken - 16));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
    mask |= std::uint64_t{found >> (16 - (taken - at))} << at;
  } else {
    for (; at < taken; ++at) {  // a text shorter than 16 bytes
      mask |= std::uint64_t{bytes[at] == delimiter} << at;
    }
  }
#else
  for (; at < taken; ++at) {
    mask |= std::uint64_t{bytes[at] == delimiter} << at;
  }
#endif
  return mask;
}

}  // namespace

void SplitWords(std::string_view text, WordArray& words, std::int16_t maxWords, std::int16_t& count,
                char delimiter) {
  // The array has kMaxWords slots; a larger maxWords must not write past them.
  const int limit = std::clamp<int>(maxWords, 0, kMaxWords);
  count = 0;
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  bool inWord = false;
  std::size_t wordStart = 0;
  // 64 bytes at a time: a word starts at a byte after a delimiter and ends at a delimiter after
  // a byte, so the starts and the ends alternate and the k-th end closes the k-th word.
  for (std::size_t base = 0; base < size; base += 64) {
    const std::uint64_t delimiters = DelimiterMask(bytes + base, size - base, delimiter);
    const std::uint64_t afterDelimiter = (delimiters << 1) | (inWord ? 0 : 1);
    std::uint64_t starts = ~delimiters & afterDelimiter;
    std::uint64_t ends = delimiters & ~afterDelimiter;
    if (inWord && ends != 0) {  // the word begun in an earlier 64 bytes
      const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(ends));
      ends &= ends - 1;
      words[static_cast<std::size_t>(count)] = std::string_view(bytes + wordStart, end - wordStart);
      ++count;
      inWord = false;
    }
    while (starts != 0) {
      if (count == limit) {
        return;
      }
      const std::size_t start = base + static_cast<std::size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      if (ends == 0) {  // runs on past these 64 bytes
        wordStart = start;
        inWord = true;
        break;
      }
      const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(ends));
      ends &= ends - 1;
      words[static_cast<std::size_t>(count)] = std::string_view(bytes + start, end - start);
      ++count;
    }
  }
  // A word that fills its last 64 bytes to the end of the text.
  if (inWord) {
    words[static_cast<std::size_t>(count)] = std::string_view(bytes + wordStart, size - wordStart);
    ++count;
  }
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
