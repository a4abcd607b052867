#pragma once

// Files read to their end as streams of bytes, and the standard streams written, through the C
// library's buffered streams: for the viewer, which reads a bulletin of any size, a pipe or a
// FIFO a block at a time, and writes standard output in the C library's own mode (on Windows a
// line feed goes out as CR LF). Each call that can fail gives "" on success, else the host's
// reason, such as "No such file or directory".

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace wendrop::host {

// A file open for reading, or standard input, which stays open after it.
struct ByteStream {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
};

// Opens the file at the host path for reading. A FIFO waits for a writer.
std::string OpenByteStream(const std::string& path, ByteStream& stream);
// Standard input, its bytes as they come, on Windows too.
std::string OpenStandardInputStream(ByteStream& stream);
// Puts standard input in the mode that hands its bytes over as they come: false, with the C
// library's error code in `error`, when that fails. Nothing to do on Linux; on Windows the
// text mode would turn CR LF into LF and end the input at a Ctrl-Z. One implementation per host.
bool SetStandardInputToBytes(int& error);

// Reads up to `capacity` bytes into `into`, all of them unless the stream ends first, and sets
// `got` to their count, 0 at the end.
std::string ReadByteStream(ByteStream& stream, char* into, std::size_t capacity, std::size_t& got);

// Writes all of `bytes` to standard output and flushes it. A stream the program was started
// without refuses every write, as host/streams.h says.
std::string WriteToOutputStream(std::string_view bytes);
// Writes `text` to standard error, allocating nothing; a failed write is dropped, as there is
// nowhere left to tell of it.
void WriteToErrorStream(std::string_view text);

// The host's reason for a failed allocation, such as "Cannot allocate memory"; a text of its
// own, so that it needs no memory to tell.
const char* OutOfMemoryReason();

}  // namespace wendrop::host
