#pragma once

// The viewer's reading and writing, with the host's reason when either fails. A bulletin is read
// in blocks, so that a file of any size, a pipe or a FIFO is read as a stream to its end.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace wendrop::viewer {

// The name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

// A bulletin open for reading: a file, or standard input, which stays open after it.
struct ViewFile {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream{nullptr, &std::fclose};
};

// Opens the file `name`, or standard input for "-" (bytes as they come, on Windows too). A FIFO
// waits for a writer. Gives "" on success, else the host's reason, such as "No such file or
// directory".
std::string OpenBulletin(const std::string& name, ViewFile& file);

// Reads up to `capacity` bytes into `into`, all of them unless the bulletin ends first, and sets
// `got` to their count, 0 at the end. Gives "" on success, else the host's reason, such as "Is
// a directory".
std::string ReadBlock(ViewFile& file, char* into, std::size_t capacity, std::size_t& got);

// Writes all of `bytes` to standard output and flushes it. Gives "" on success, else the host's
// reason, such as "No space left on device".
std::string WriteToStandardOutput(std::string_view bytes);

// The host's reason for a failed allocation, such as "Cannot allocate memory"; a text of its own,
// so that it needs no memory to tell.
const char* OutOfMemoryReason();

}  // namespace wendrop::viewer
