#include "platform/byte_search.h"

#include <algorithm>
#include <bit>

#if WENDROP_SIMD && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wendrop::platform {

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

#else

std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs) {
  return plain::SplitAtByte(text, delimiter, runs);
}

#endif

}  // namespace wendrop::platform
