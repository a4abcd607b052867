#pragma once

// Whose a file is, as a run as the host's administrator judges a file it takes orders from.

#include <cstdint>
#include <string>

namespace wendrop::host {

struct FileOwner {
  bool administrators = false;    // the administrator (root) owns it
  std::uint32_t userId = 0;       // the owner's number
  std::string userName;           // the host's name for the owner; "" when it knows none
  std::uint32_t permissions = 0;  // the permission bits of its mode, as chmod takes them: 0664
};

}  // namespace wendrop::host
