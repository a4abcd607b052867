#pragma once

// How names are read on every host: the parts of a DOS file name, and the last part of a host
// path. Linux maps a DOS name part by part onto its own tree (posix/names.h); Windows takes it
// as it is.

#include <string>

namespace wendrop::host {

// "\" and "/" both separate the parts of a DOS name.
inline bool IsDosSeparator(char c) {
  return c == '\\' || c == '/';
}

// The last part of a host path, after its last separator as the host has them ("/" on Linux,
// "\" and "/" and a drive's ":" on Windows); empty for a path that ends in one.
std::string LastPartOfPath(const std::string& path);

// Closes the directories Linux's walks keep open for later ones (posix/names.h) and forgets
// them, for a process that runs more than once, as the tests do, in trees that change between
// runs. Windows keeps none.
void ForgetWalkedDirectories();

}  // namespace wendrop::host
