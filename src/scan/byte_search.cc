#include "scan/byte_search.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

// SSE2 where the build is for a processor that has it; AVX2 too where the compiler can build a
// function for it alone, to be called once the processor is found to have it.
#if WENDROP_SIMD && defined(__SSE2__)
#define WENDROP_SCAN_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define WENDROP_SCAN_AVX2 1
#include <immintrin.h>
#endif
#endif

namespace wendrop::scan {

Instructions WidestInstructions() {
#if WENDROP_SCAN_AVX2
  __builtin_cpu_init();  // may run before the library's own start-up
  if (__builtin_cpu_supports("avx2")) {
    return Instructions::Avx2;
  }
#endif
#if WENDROP_SCAN_SSE2
  return Instructions::Sse2;
#else
  return Instructions::Plain;
#endif
}

namespace {

Instructions chosen = WidestInstructions();

}  // namespace

Instructions ChosenInstructions() {
  return chosen;
}

void ChooseInstructions(Instructions instructions) {
  chosen = std::min(instructions, WidestInstructions());
}

namespace plain {

std::size_t NextLineEnd(LineEndSearch&, std::string_view text, std::size_t from) {
  from = std::min(from, text.size());
  return from + LengthBeforeLineEnd(text.substr(from));
}

void MarkLineEnds(std::string_view text, std::span<std::uint64_t> marks) {
  std::fill(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>((text.size() + 63) / 64),
            std::uint64_t{0});
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' || text[at] == '\n') {
      marks[at / 64] |= std::uint64_t{1} << (at % 64);
    }
  }
}

std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (count < runs.size()) {
    while (at < text.size() && text[at] == delimiter) {
      ++at;
    }
    if (at == text.size()) {
      break;
    }
    const std::size_t start = at;
    while (at < text.size() && text[at] != delimiter) {
      ++at;
    }
    runs[count++] = {text.data() + start, at - start};
  }
  return count;
}

std::size_t LengthBeforeLineEnd(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] != '\r' && text[at] != '\n') {
    ++at;
  }
  return at;
}

bool ContainsFourBytes(std::string_view text, std::string_view pattern) {
  return text.find(pattern) != std::string_view::npos;
}

std::size_t SplitAtByteIfHolding(std::string_view text, char delimiter, std::string_view pattern,
                                 std::span<ByteRun> runs) {
  if (!plain::ContainsFourBytes(text, pattern)) {
    return kPatternAbsent;
  }
  return plain::SplitAtByte(text, delimiter, runs);
}

std::optional<std::size_t> LengthBeforeMarkIfPrintable(std::span<const char> window,
                                                       std::size_t size, char markA, char markB) {
  std::size_t length = size;
  for (std::size_t at = 0; at < size; ++at) {
    const auto code = static_cast<unsigned char>(window[at]);
    if (code < 32 || code > 127) {
      return std::nullopt;
    }
    if (length == size && (window[at] == markA || window[at] == markB)) {
      length = at;
    }
  }
  return length;
}

}  // namespace plain

#if WENDROP_SCAN_SSE2

namespace {

// 16 bytes from `bytes`, as one value.
__m128i Load16(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Bit k tells whether byte k of the 16 is `wanted`.
std::uint32_t Equal16(__m128i chunk, __m128i wanted) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
}

// Bit k tells whether byte k of the up to 64 bytes from `bytes` is `delimiter`; the places past
// `size` count as delimiters. Nothing past `size` is read: the last bytes are looked at as the
// tail of the 16 that end with them.
std::uint64_t DelimiterMask(const char* bytes, std::size_t size, char delimiter) {
  const std::size_t taken = std::min<std::size_t>(size, 64);
  std::uint64_t mask = taken == 64 ? 0 : ~std::uint64_t{0} << taken;
  const __m128i wanted = _mm_set1_epi8(delimiter);
  std::size_t at = 0;
  for (; at + 16 <= taken; at += 16) {
    mask |= std::uint64_t{Equal16(Load16(bytes + at), wanted)} << at;
  }
  if (at < taken && taken >= 16) {
    const std::uint32_t found = Equal16(Load16(bytes + taken - 16), wanted);
    mask |= std::uint64_t{found >> (16 - (taken - at))} << at;
  } else {
    for (; at < taken; ++at) {  // a text shorter than 16 bytes
      mask |= std::uint64_t{bytes[at] == delimiter} << at;
    }
  }
  return mask;
}

// The CR and LF bytes of 64 bytes from `bytes`, bit k for byte k.
std::uint64_t LineEndsOf64(const char* bytes) {
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  std::uint64_t marks = 0;
  for (int at = 0; at < 64; at += 16) {
    const __m128i chunk = Load16(bytes + at);
    const __m128i found =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, carriageReturn), _mm_cmpeq_epi8(chunk, lineFeed));
    marks |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(found))} << at;
  }
  return marks;
}

#if WENDROP_SCAN_AVX2
// The CR and LF bytes of 32 bytes from `bytes`, bit k for byte k.
[[gnu::target("avx2")]] std::uint32_t LineEndsOf32Avx2(const char* bytes) {
  const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i found = _mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\r')),
                                        _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\n')));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(found));
}

[[gnu::target("avx2")]] std::uint64_t LineEndsOf64Avx2(const char* bytes) {
  return std::uint64_t{LineEndsOf32Avx2(bytes)} | std::uint64_t{LineEndsOf32Avx2(bytes + 32)} << 32;
}

// Each block whole, and the last one's bytes in a block of their own, padded with bytes that
// are no line end, so that nothing past the text is read.
[[gnu::target("avx2")]] void MarkLineEndsAvx2(std::string_view text,
                                              std::span<std::uint64_t> marks) {
  const std::size_t whole = text.size() / 64;
  for (std::size_t block = 0; block < whole; ++block) {
    marks[block] = LineEndsOf64Avx2(text.data() + 64 * block);
  }
  if (const std::size_t rest = text.size() % 64; rest > 0) {
    char last[64] = {};
    std::memcpy(last, text.data() + 64 * whole, rest);
    marks[whole] = LineEndsOf64Avx2(last);
  }
}
#endif

void MarkLineEndsSse2(std::string_view text, std::span<std::uint64_t> marks) {
  const std::size_t whole = text.size() / 64;
  for (std::size_t block = 0; block < whole; ++block) {
    marks[block] = LineEndsOf64(text.data() + 64 * block);
  }
  if (const std::size_t rest = text.size() % 64; rest > 0) {
    char last[64] = {};
    std::memcpy(last, text.data() + 64 * whole, rest);
    marks[whole] = LineEndsOf64(last);
  }
}

}  // namespace

void MarkLineEnds(std::string_view text, std::span<std::uint64_t> marks) {
  switch (chosen) {
    case Instructions::Plain:
      return plain::MarkLineEnds(text, marks);
    case Instructions::Sse2:
      return MarkLineEndsSse2(text, marks);
    case Instructions::Avx2:
#if WENDROP_SCAN_AVX2
      return MarkLineEndsAvx2(text, marks);
#else
      return MarkLineEndsSse2(text, marks);
#endif
  }
}

// The marks run ahead of the line being read by up to kLineEndBlocks blocks, made in one call:
// each line then costs a shift and a count of zeros, and a block its share of one call.
std::size_t NextLineEndFurther(LineEndSearch& search, std::string_view text, std::size_t from) {
  if (chosen == Instructions::Plain) {
    return plain::NextLineEnd(search, text, from);
  }
  for (;;) {
    const std::size_t offset = from - search.start;
    if (offset >= 64 * search.blocks) {
      if (from >= text.size()) {
        return text.size();
      }
      const std::size_t size = std::min(64 * kLineEndBlocks, text.size() - from);
      search.start = from;
      search.blocks = (size + 63) / 64;
      MarkLineEnds(text.substr(from, size), search.marks);
      search.marks[search.blocks] = 0;
      continue;
    }
    const std::uint64_t ahead = search.marks[offset / 64] >> (offset % 64);
    if (ahead != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(ahead));
    }
    from += 64 - offset % 64;
  }
}

// 64 bytes at a time: a word starts at a byte after a delimiter and ends at a delimiter after a
// byte, so the starts and the ends alternate and the k-th end closes the k-th word.
std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs) {
  if (chosen == Instructions::Plain) {
    return plain::SplitAtByte(text, delimiter, runs);
  }
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::size_t count = 0;
  bool inWord = false;
  std::size_t wordStart = 0;
  for (std::size_t base = 0; base < size; base += 64) {
    const std::uint64_t delimiters = DelimiterMask(bytes + base, size - base, delimiter);
    const std::uint64_t afterDelimiter = (delimiters << 1) | (inWord ? 0 : 1);
    std::uint64_t starts = ~delimiters & afterDelimiter;
    std::uint64_t ends = delimiters & ~afterDelimiter;
    if (inWord && ends != 0) {  // the word begun in an earlier 64 bytes
      const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(ends));
      ends &= ends - 1;
      runs[count++] = {bytes + wordStart, end - wordStart};
      inWord = false;
    }
    while (starts != 0) {
      if (count == runs.size()) {
        return count;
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
      runs[count++] = {bytes + start, end - start};
    }
  }
  if (inWord) {  // a word that runs to the end of the text
    runs[count++] = {bytes + wordStart, size - wordStart};
  }
  return count;
}

// 16 bytes at a time, CR and LF found together; the last bytes are looked at as the tail of the
// 16 that end with them, so nothing past the text is read.
std::size_t LengthBeforeLineEnd(std::string_view text) {
  if (chosen == Instructions::Plain) {
    return plain::LengthBeforeLineEnd(text);
  }
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  const auto lineEndsAt = [bytes](std::size_t at) {
    const __m128i chunk = Load16(bytes + at);
    return Equal16(chunk, _mm_set1_epi8('\r')) | Equal16(chunk, _mm_set1_epi8('\n'));
  };
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    if (const std::uint32_t found = lineEndsAt(at); found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(found));
    }
  }
  if (at == size) {
    return size;
  }
  if (size < 16) {  // a text shorter than 16 bytes
    return plain::LengthBeforeLineEnd(text);
  }
  const std::uint32_t found = lineEndsAt(size - 16) >> (16 - (size - at));
  return found != 0 ? at + static_cast<std::size_t>(std::countr_zero(found)) : size;
}

namespace {

// Marks of up to 128 bytes, bit k of `low` for byte k and of `high` for byte 64 + k.
struct Marks128 {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

Marks128 operator&(Marks128 a, Marks128 b) {
  return {a.low & b.low, a.high & b.high};
}

Marks128 operator|(Marks128 a, Marks128 b) {
  return {a.low | b.low, a.high | b.high};
}

Marks128 operator~(Marks128 a) {
  return {~a.low, ~a.high};
}

// Each mark moved to the byte `count` (1 to 63) before it; the last bytes get none.
Marks128 Earlier(Marks128 a, unsigned count) {
  return {a.low >> count | a.high << (64 - count), a.high >> count};
}

// Each mark moved to the byte after it, and byte 0 marked when `first`.
Marks128 Later(Marks128 a, bool first) {
  return {a.low << 1 | (first ? 1 : 0), a.high << 1 | a.low >> 63};
}

// The marks of the first `count` bytes.
Marks128 FirstBytes(std::size_t count) {
  const auto below = [](std::size_t bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  };
  return {below(count), below(count > 64 ? count - 64 : 0)};
}

// The three kinds of byte a split that holds a pattern looks for, in the same text.
struct SplitMarks {
  Marks128 delimiters;
  Marks128 second;  // the pattern's second byte
  Marks128 third;
};

// The marks from the 16-byte loads at 16 k of a text of 16 to 128 bytes, as many as the 128
// bytes have: a load that would run past the text is made to end with it, and its marks moved
// to their bytes, so that one past the text marks none. No step depends on the text's size but
// for where the loads start, so that lines of every length take the same path.
SplitMarks SplitMarksSse2(const char* bytes, std::size_t size, char delimiter, char second,
                          char third) {
  const __m128i wantedDelimiter = _mm_set1_epi8(delimiter);
  const __m128i wantedSecond = _mm_set1_epi8(second);
  const __m128i wantedThird = _mm_set1_epi8(third);
  SplitMarks marks;
  for (std::size_t at = 0; at < 128; at += 16) {
    const std::size_t from = std::min(at, size - 16);
    const __m128i chunk = Load16(bytes + from);
    const std::size_t drop = std::min<std::size_t>(at - from, 16);
    const auto placed = [&](__m128i wanted) {
      return (std::uint64_t{Equal16(chunk, wanted)} >> drop) << (at % 64);
    };
    const bool low = at < 64;
    (low ? marks.delimiters.low : marks.delimiters.high) |= placed(wantedDelimiter);
    (low ? marks.second.low : marks.second.high) |= placed(wantedSecond);
    (low ? marks.third.low : marks.third.high) |= placed(wantedThird);
  }
  return marks;
}

#if WENDROP_SCAN_AVX2
// Bit k tells whether byte k of the 32 from `from` is `wanted`, for the bytes from `drop` on,
// moved to bit 0.
[[gnu::target("avx2")]] std::uint64_t Equal32(__m256i chunk, char wanted, std::size_t drop) {
  return std::uint64_t{static_cast<std::uint32_t>(
             _mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(wanted))))} >>
         drop;
}

// The same from the 32-byte loads at 32 k, for a text of 32 to 128 bytes.
[[gnu::target("avx2")]] SplitMarks SplitMarksAvx2(const char* bytes, std::size_t size,
                                                  char delimiter, char second, char third) {
  std::uint64_t found[3][4];
  for (std::size_t chunk = 0; chunk < 4; ++chunk) {
    const std::size_t at = 32 * chunk;
    const std::size_t from = std::min(at, size - 32);
    const std::size_t drop = std::min<std::size_t>(at - from, 32);
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from));
    found[0][chunk] = Equal32(loaded, delimiter, drop);
    found[1][chunk] = Equal32(loaded, second, drop);
    found[2][chunk] = Equal32(loaded, third, drop);
  }
  const auto joined = [&](int kind) {
    return Marks128{found[kind][0] | found[kind][1] << 32, found[kind][2] | found[kind][3] << 32};
  };
  return SplitMarks{joined(0), joined(1), joined(2)};
}
#endif

// The pattern at byte k is the delimiter there and three bytes on, and its two middle bytes
// between: four marks, each moved back to byte k; the places past the text have none, so no
// pattern is found that runs past it. The runs are as in SplitAtByte's fast form: a run starts
// at a byte after a delimiter and ends at a delimiter after a byte, the places past the text
// counting as delimiters.
std::size_t SplitWithMarks(const char* bytes, std::size_t size, const SplitMarks& marks,
                           std::span<ByteRun> runs) {
  const Marks128 patterns = marks.delimiters & Earlier(marks.second, 1) & Earlier(marks.third, 2) &
                            Earlier(marks.delimiters, 3);
  if ((patterns.low | patterns.high) == 0) {
    return kPatternAbsent;
  }
  const Marks128 delimiters = marks.delimiters | ~FirstBytes(size);
  const Marks128 afterDelimiter = Later(delimiters, true);
  const Marks128 starts = ~delimiters & afterDelimiter;
  Marks128 ends = delimiters & ~afterDelimiter;
  // The runs that start in the first 64 bytes, then those in the rest; a run that starts in the
  // first and ends in the rest takes the first end there. A run to the end of 128 bytes has no
  // end marked, and ends where the count of zeros of no marks puts it, at 128.
  std::size_t count = 0;
  for (std::uint64_t left = starts.low; left != 0 && count < runs.size(); left &= left - 1) {
    const auto start = static_cast<std::size_t>(std::countr_zero(left));
    std::size_t end = 0;
    if (ends.low != 0) {
      end = static_cast<std::size_t>(std::countr_zero(ends.low));
      ends.low &= ends.low - 1;
    } else {
      end = 64 + static_cast<std::size_t>(std::countr_zero(ends.high));
      ends.high &= ends.high - 1;
    }
    runs[count++] = {bytes + start, end - start};
  }
  for (std::uint64_t left = starts.high; left != 0 && count < runs.size(); left &= left - 1) {
    const auto start = 64 + static_cast<std::size_t>(std::countr_zero(left));
    const auto end = 64 + static_cast<std::size_t>(std::countr_zero(ends.high));
    ends.high &= ends.high - 1;
    runs[count++] = {bytes + start, end - start};
  }
  return count;
}

}  // namespace

std::size_t SplitAtByteIfHolding(std::string_view text, char delimiter, std::string_view pattern,
                                 std::span<ByteRun> runs) {
  const std::size_t size = text.size();
  if (chosen == Instructions::Plain) {
    return plain::SplitAtByteIfHolding(text, delimiter, pattern, runs);
  }
  if (size < 16 || size > 128) {
    if (!ContainsFourBytes(text, pattern)) {
      return kPatternAbsent;
    }
    return SplitAtByte(text, delimiter, runs);
  }
#if WENDROP_SCAN_AVX2
  if (chosen == Instructions::Avx2 && size >= 32) {
    return SplitWithMarks(text.data(), size,
                          SplitMarksAvx2(text.data(), size, delimiter, pattern[1], pattern[2]),
                          runs);
  }
#endif
  return SplitWithMarks(text.data(), size,
                        SplitMarksSse2(text.data(), size, delimiter, pattern[1], pattern[2]), runs);
}

// Eight bytes are looked at at once: the places where the frame byte stands three bytes before
// another are found together, and only those are compared whole. A line holds many blanks, and
// a search that stops at each costs more.
bool ContainsFourBytes(std::string_view text, std::string_view pattern) {
  if (chosen == Instructions::Plain) {
    return plain::ContainsFourBytes(text, pattern);
  }
  constexpr std::uint64_t kEachByte = 0x0101010101010101;
  constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t frames = kEachByte * static_cast<unsigned char>(pattern[0]);
  const auto isPatternAt = [text, pattern](std::size_t at) {
    return text[at + 1] == pattern[1] && text[at + 2] == pattern[2] && text[at + 3] == pattern[3];
  };
  std::size_t at = 0;
  // Each step looks at the places from `at` to `at` + 4, whose pattern lies within the 8 bytes.
  for (; at + 8 <= text.size(); at += 5) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, text.data() + at, sizeof chunk);
    const std::uint64_t differs = chunk ^ frames;
    // Bit 8k + 7 is set exactly when byte k is the frame byte.
    const std::uint64_t found = ~(((differs & kLowBits) + kLowBits) | differs | kLowBits);
    // The frame byte in byte k and in byte k + 3: bit 8k + 7 of `pairs`, for k from 0 to 4.
    std::uint64_t pairs = found & (found >> 24);
    while (pairs != 0) {
      if (isPatternAt(at + static_cast<std::size_t>(std::countr_zero(pairs) / 8))) {
        return true;
      }
      pairs &= pairs - 1;
    }
  }
  for (; at + 4 <= text.size(); ++at) {
    if (text[at] == pattern[0] && isPatternAt(at)) {
      return true;
    }
  }
  return false;
}

// Two loads of 16 bytes, one from the start and one that ends with the window; where they
// overlap they flag the same bytes. Bit k of each mask stands for byte k of the window.
std::optional<std::size_t> LengthBeforeMarkIfPrintable(std::span<const char> window,
                                                       std::size_t size, char markA, char markB) {
  if (chosen == Instructions::Plain) {
    return plain::LengthBeforeMarkIfPrintable(window, size, markA, markB);
  }
  const auto flagsOf = [markA, markB](const char* from) {
    const __m128i chunk = Load16(from);
    // Compared as signed bytes, 128 to 255 are below 32 too.
    const auto unprintable =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(chunk, _mm_set1_epi8(32))));
    const std::uint32_t marked =
        Equal16(chunk, _mm_set1_epi8(markA)) | Equal16(chunk, _mm_set1_epi8(markB));
    return std::pair{unprintable, marked};
  };
  const std::size_t lastStart = window.size() - 16;
  const auto [firstUnprintable, firstMarked] = flagsOf(window.data());
  const auto [lastUnprintable, lastMarked] = flagsOf(window.data() + lastStart);
  const std::uint32_t inSize = size == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << size) - 1;
  if (((firstUnprintable | lastUnprintable << lastStart) & inSize) != 0) {
    return std::nullopt;
  }
  const std::uint32_t marked = (firstMarked | lastMarked << lastStart) & inSize;
  return marked == 0 ? size : static_cast<std::size_t>(std::countr_zero(marked));
}

#else

std::size_t NextLineEndFurther(LineEndSearch& search, std::string_view text, std::size_t from) {
  return plain::NextLineEnd(search, text, from);
}

void MarkLineEnds(std::string_view text, std::span<std::uint64_t> marks) {
  plain::MarkLineEnds(text, marks);
}

std::size_t LengthBeforeLineEnd(std::string_view text) {
  return plain::LengthBeforeLineEnd(text);
}

std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs) {
  return plain::SplitAtByte(text, delimiter, runs);
}

bool ContainsFourBytes(std::string_view text, std::string_view pattern) {
  return plain::ContainsFourBytes(text, pattern);
}

std::size_t SplitAtByteIfHolding(std::string_view text, char delimiter, std::string_view pattern,
                                 std::span<ByteRun> runs) {
  return plain::SplitAtByteIfHolding(text, delimiter, pattern, runs);
}

std::optional<std::size_t> LengthBeforeMarkIfPrintable(std::span<const char> window,
                                                       std::size_t size, char markA, char markB) {
  return plain::LengthBeforeMarkIfPrintable(window, size, markA, markB);
}

#endif

}  // namespace wendrop::scan
