#include "host/byte_streams.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/streams.h"

namespace wendrop::host {

namespace {

// The text of the C library's errno, as strerror gives it; one that fails without setting errno
// is an input/output error.
std::string Reason(int error) {
  return std::generic_category().message(error == 0 ? EIO : error);
}

// Standard input is the caller's to close.
int LeaveOpen(std::FILE*) {
  return 0;
}

}  // namespace

std::string OpenByteStream(const std::string& path, ByteStream& stream) {
  errno = 0;
  stream.file = {std::fopen(path.c_str(), "rb"), &std::fclose};
  return stream.file ? "" : Reason(errno);
}

std::string OpenStandardInputStream(ByteStream& stream) {
  if (int error = 0; !SetStandardInputToBytes(error)) {
    return Reason(error);
  }
  stream.file = {stdin, &LeaveOpen};
  return "";
}

std::string ReadByteStream(ByteStream& stream, char* into, std::size_t capacity, std::size_t& got) {
  errno = 0;
  got = std::fread(into, 1, capacity, stream.file.get());
  if (got < capacity && std::ferror(stream.file.get()) != 0) {
    return Reason(errno);
  }
  return "";
}

std::string WriteToOutputStream(std::string_view bytes) {
  if (StartedWithout(StandardStream::Output)) {
    return Reason(EBADF);
  }
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    return Reason(errno);
  }
  return "";
}

void WriteToErrorStream(std::string_view text) {
  if (StartedWithout(StandardStream::Error)) {
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
}

const char* OutOfMemoryReason() {
  return std::strerror(ENOMEM);
}

}  // namespace wendrop::host
