#pragma once

// What tells one file from another on the host, whatever name it is reached by.

#include <cstdint>

namespace wendrop::host {

// Device and inode on Linux; volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;

  bool operator==(const FileIdentity&) const = default;
};

}  // namespace wendrop::host
