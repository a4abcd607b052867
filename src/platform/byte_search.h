#pragma once

// The byte scans of the hot path that pay for looking at many bytes at once; a scan that does
// not, measured on a log of millions of lines, is written plainly where it is used. Beside each
// fast form, in namespace `plain`, is the loop that says what the scan means: both are compiled
// in every build and tested against each other, and the name outside `plain` calls the fast form
// when the build has WENDROP_SIMD on and the processor has SSE2, the plain form otherwise.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace wendrop::platform {

// The readable bytes FindByteInPadded needs past its input.
inline constexpr std::size_t kFindBytePadding = 64;

// The first `byte` among the `size` bytes from `start`, or null. The fast form looks at 64 bytes
// a step, so it may read up to 63 bytes past the end: kFindBytePadding bytes after `start` +
// `size` must be readable.
const char* FindByteInPadded(const char* start, std::size_t size, char byte);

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

// Whether `text` holds `pattern`, which is four bytes whose first and last are the same (as in
// " on "). Reads nothing past `text`.
bool ContainsFourBytes(std::string_view text, std::string_view pattern);

// Bit k of `unprintable` is set when byte k is below 32 or above 127, bit k of `marked` when it
// is one of the two marks, for k below the size asked for.
struct ByteFlags {
  std::uint32_t unprintable = 0;
  std::uint32_t marked = 0;
};

// The flags of the `size` bytes from `bytes`, which lie among `readable` bytes that may all be
// read (16 to 32, at least `size`): the fast form reads all of them, whatever `size` is.
ByteFlags FlagBytes(const char* bytes, std::size_t size, std::size_t readable, char markA,
                    char markB);

namespace plain {

const char* FindByteInPadded(const char* start, std::size_t size, char byte);
std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs);
bool ContainsFourBytes(std::string_view text, std::string_view pattern);
ByteFlags FlagBytes(const char* bytes, std::size_t size, std::size_t readable, char markA,
                    char markB);

}  // namespace plain

}  // namespace wendrop::platform
