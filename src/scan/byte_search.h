#pragma once

// The byte scans of the hot path, each a small job on plain bytes. The callers log has millions
// of lines, so each scan has a fast form that looks at many bytes at once, and beside it, in
// namespace `plain`, the loop that says what the scan means. Both are compiled in every build
// and tested against each other; the names outside `plain` call the fast form when the build
// has WENDROP_SIMD on and the processor has the instructions it needs, the plain form otherwise.
// The fast forms are written for SSE2, which every x86-64 processor has, and the widest of them
// also for AVX2, which the program uses when it finds the processor has it: a package is built
// for the oldest processors and runs on new ones. The small copy needs only word-sized copies,
// which any processor has, so its fast form is the same in every build. No scan reads past what
// it is given.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace wendrop::scan {

// The instructions the fast forms are made of.
enum class Instructions {
  Plain,  // the plain loops: a build without WENDROP_SIMD, or a processor without SSE2
  Sse2,
  Avx2,
};
// The widest that both the build and the processor have; the program starts with them chosen.
Instructions WidestInstructions();
// The instructions the fast forms use now. The tests choose each of those the machine has in
// turn, so that every form is held to the plain one; nothing else changes them.
Instructions ChosenInstructions();
void ChooseInstructions(Instructions instructions);

// A run of bytes within a text. It has no initialisers, so that an array of them costs nothing
// to set up for each of millions of lines; only the runs a split reports are to be read.
struct ByteRun {
  const char* data;
  std::size_t size;
};

// Sets runs[0] .. to the runs of bytes other than `delimiter` in `text`, at most runs.size() of
// them, and gives their number; the runs after those are left as they were. Nothing past `text`
// is read.
std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs);

// How many bytes of `text` come before its first CR or LF: all of them when it holds neither.
// Reads nothing past `text`.
std::size_t LengthBeforeLineEnd(std::string_view text);

// Where the lines of one text end: the places of its CR and LF bytes, marked 64 bytes at a time
// ahead of the line being read, so that a text of millions of short lines costs no search from
// each line's start. Only the counts need a start value; the marks are set as they are made.
inline constexpr std::size_t kLineEndBlocks = 32;
struct LineEndSearch {
  std::size_t start = 0;   // the byte of the text that bit 0 of marks[0] stands for
  std::size_t blocks = 0;  // marks made from `start` on, 64 bytes each; marks[blocks] is 0
  std::uint64_t marks[kLineEndBlocks + 1];
};
// NextLineEnd's own step where the marks made so far do not tell.
std::size_t NextLineEndFurther(LineEndSearch& search, std::string_view text, std::size_t from);
// The place of the first CR or LF of `text` at or after `from`, text.size() when there is none.
// One search serves one text, read from its start: from one call to the next `from` may only
// grow, and a search for another text, or for the same one again, starts from LineEndSearch{}.
// Reads nothing past `text`. The end is looked for in the 64 bytes from `from`, which two marks
// hold between them, so that a line that runs into the next block costs no step more; where
// they hold none, the search goes on out of line.
inline std::size_t NextLineEnd(LineEndSearch& search, std::string_view text, std::size_t from) {
  const std::size_t offset = from - search.start;
  if (offset < 64 * search.blocks) {
    const std::size_t block = offset / 64;
    const std::size_t bit = offset % 64;
    const std::uint64_t ahead =
        (search.marks[block] >> bit) | ((search.marks[block + 1] << 1) << (63 - bit));
    if (ahead != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(ahead));
    }
  }
  return NextLineEndFurther(search, text, from);
}

// Sets bit k of marks[i] when byte 64 i + k of `text` is a CR or a LF, every other bit to 0; marks
// holds (text.size() + 63) / 64 of them. Reads nothing past `text`.
void MarkLineEnds(std::string_view text, std::span<std::uint64_t> marks);

// Whether `text` holds `pattern`, which is four bytes whose first and last are the same (as in
// " on "). Reads nothing past `text`.
bool ContainsFourBytes(std::string_view text, std::string_view pattern);

// SplitAtByte for a text that holds `pattern`, four bytes whose first and last are `delimiter`
// (as " on " is, with the blank): kPatternAbsent, with the runs left as they were, for one that
// does not. The fast form finds the pattern and the runs in the same marks of the text's bytes,
// for a text of up to 128 bytes. Reads nothing past `text`. A count, not an optional one: the
// parser reads it at once, and an optional comes back through memory.
inline constexpr std::size_t kPatternAbsent = SIZE_MAX;
std::size_t SplitAtByteIfHolding(std::string_view text, char delimiter, std::string_view pattern,
                                 std::span<ByteRun> runs);

// How many of the first `size` bytes of `window` come before the first `markA` or `markB` (all
// of them when neither is there), or none when any of the `size` bytes is below 32 or above 127,
// a mark's followers included. The fast form reads the whole window, which is 16 to 32 bytes,
// at least `size`, whatever `size` is.
std::optional<std::size_t> LengthBeforeMarkIfPrintable(std::span<const char> window,
                                                       std::size_t size, char markA, char markB);

// Copies the bytes to `to`. Most texts copied on the hot path are a few bytes: two overlapping
// word copies place them faster than a call, and read and write nothing outside them.
[[gnu::always_inline]] inline void CopyBytes(char* to, std::string_view bytes) {
  const char* from = bytes.data();
  const std::size_t size = bytes.size();
  if (size > 16) {
    std::memcpy(to, from, size);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

namespace plain {

std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs);
std::size_t LengthBeforeLineEnd(std::string_view text);
// The search is not used: the plain form looks from `from` each time.
std::size_t NextLineEnd(LineEndSearch& search, std::string_view text, std::size_t from);
void MarkLineEnds(std::string_view text, std::span<std::uint64_t> marks);
bool ContainsFourBytes(std::string_view text, std::string_view pattern);
std::size_t SplitAtByteIfHolding(std::string_view text, char delimiter, std::string_view pattern,
                                 std::span<ByteRun> runs);
std::optional<std::size_t> LengthBeforeMarkIfPrintable(std::span<const char> window,
                                                       std::size_t size, char markA, char markB);

inline void CopyBytes(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
}

}  // namespace plain

}  // namespace wendrop::scan
