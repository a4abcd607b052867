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

std::size_t SplitAtByte(std::string_view text, char delimiter, std::span<ByteRun> runs);

}  // namespace plain

}  // namespace wendrop::platform
