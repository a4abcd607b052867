#include "host/names.h"

#include <filesystem>

namespace wendrop::host {

// The C++ library splits a path as its host does.
std::string LastPartOfPath(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace wendrop::host
