#pragma once

// How a DOS file name is read on every host. Linux maps it part by part onto its own tree
// (posix/names.h); Windows takes it as it is.

namespace wendrop::host {

// "\" and "/" both separate the parts of a DOS name.
inline bool IsDosSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace wendrop::host
