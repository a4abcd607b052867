#pragma once

// The byte scans of the hot path, each a small job on plain bytes. The callers log has millions
// of lines, so each scan has a fast form that looks at many bytes at once, and beside it, in
// namespace `plain`, the loop that says what the scan means. Both are compiled in every build
// and tested against each other; the names outside `plain` call the fast form when the build
// has WENDROP_SIMD on and the processor has the instructions it needs, the plain form otherwise.
// Some fast forms read past their input: their comments say how far, and the caller provides
// those spare bytes.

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

// Sets words[0] .. to the runs of bytes other than `delimiter` in `text`, at most words.size()
// of them, and gives their number. The words view `text`; nothing past it is read.
std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<std::string_view> words);

// Whether `text` holds `pattern`, which is four bytes whose first and last are the same (as in
// " on "). Reads nothing past `text`.
bool ContainsFourBytes(std::string_view text, std::string_view pattern);

// Bit k of `unprintable` is set when byte k is below 32 or above 127; bit k of `marked` when it
// is one of the two marks.
struct ByteFlags {
  std::uint32_t unprintable = 0;
  std::uint32_t marked = 0;
};

// The flags of the `size` bytes from `bytes`, size at most 32. The fast form reads all 32
// bytes from `bytes` whatever `size` is, so 32 must be readable there.
ByteFlags FlagBytes32(const char* bytes, std::size_t size, char markA, char markB);

namespace plain {

const char* FindByteInPadded(const char* start, std::size_t size, char byte);
std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<std::string_view> words);
bool ContainsFourBytes(std::string_view text, std::string_view pattern);
ByteFlags FlagBytes32(const char* bytes, std::size_t size, char markA, char markB);

}  // namespace plain

}  // namespace wendrop::platform
