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

namespace plain {

const char* FindByteInPadded(const char* start, std::size_t size, char byte);
std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs);

}  // namespace plain

}  // namespace wendrop::platform
