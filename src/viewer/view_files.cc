#include "viewer/view_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace wendrop::viewer {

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

std::string OpenBulletin(const std::string& name, ViewFile& file) {
  if (name == kStandardInputName) {
#ifdef _WIN32
    // Text mode would turn CR LF into LF and end the bulletin at a Ctrl-Z.
    if (_setmode(_fileno(stdin), _O_BINARY) == -1) {
      return Reason(errno);
    }
#endif
    file.stream = {stdin, &LeaveOpen};
    return "";
  }
  errno = 0;
  file.stream = {std::fopen(name.c_str(), "rb"), &std::fclose};
  return file.stream ? "" : Reason(errno);
}

std::string ReadBlock(ViewFile& file, char* into, std::size_t capacity, std::size_t& got) {
  errno = 0;
  got = std::fread(into, 1, capacity, file.stream.get());
  if (got < capacity && std::ferror(file.stream.get()) != 0) {
    return Reason(errno);
  }
  return "";
}

std::string WriteToStandardOutput(std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    return Reason(errno);
  }
  return "";
}

const char* OutOfMemoryReason() {
  return std::strerror(ENOMEM);
}

}  // namespace wendrop::viewer
