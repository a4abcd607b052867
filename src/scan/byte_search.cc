#include "scan/byte_search.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if WENDROP_SIMD && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wendrop::scan {

namespace plain {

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

#if WENDROP_SIMD && defined(__SSE2__)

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

}  // namespace

// 64 bytes at a time: a word starts at a byte after a delimiter and ends at a delimiter after a
// byte, so the starts and the ends alternate and the k-th end closes the k-th word.
std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs) {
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

// Eight bytes are looked at at once: the places where the frame byte stands three bytes before
// another are found together, and only those are compared whole. A line holds many blanks, and
// a search that stops at each costs more.
bool ContainsFourBytes(std::string_view text, std::string_view pattern) {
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

std::size_t LengthBeforeLineEnd(std::string_view text) {
  return plain::LengthBeforeLineEnd(text);
}

std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs) {
  return plain::SplitAtByte(text, delimiter, runs);
}

bool ContainsFourBytes(std::string_view text, std::string_view pattern) {
  return plain::ContainsFourBytes(text, pattern);
}

std::optional<std::size_t> LengthBeforeMarkIfPrintable(std::span<const char> window,
                                                       std::size_t size, char markA, char markB) {
  return plain::LengthBeforeMarkIfPrintable(window, size, markA, markB);
}

#endif

}  // namespace wendrop::scan
