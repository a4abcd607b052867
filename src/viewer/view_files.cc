#include "viewer/view_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace wendrop::viewer {

namespace {

// The text of the C library's errno, as strerror gives it; one that fails without setting errno
// is an input/output error.
std::string Reason(int error) {
  return std::generic_category().message(error == 0 ? EIO : error);
}

}  // namespace

std::string ReadWholeFile(const std::string& path, std::string& bytes) {
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    return Reason(errno);
  }
  bytes.clear();
  char buffer[65536];
  std::size_t got = 0;
  errno = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.append(buffer, got);
  }
  if (std::ferror(file.get()) != 0) {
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

}  // namespace wendrop::viewer
