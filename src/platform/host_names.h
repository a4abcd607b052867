#pragma once

// How a DOS file name finds its file in the host's tree.

#include <string>
#include <string_view>

namespace wendrop::platform {

// "\" and "/" both separate the parts of a DOS name.
inline bool IsDosSeparator(char c) {
  return c == '\\' || c == '/';
}

// Maps a DOS name such as "D:\BBS\MWORK\CALLERS.LOG" to a host path; "\" and "/" both separate.
// A drive letter is looked up in WENDROP_DRIVE_<letter>; an unmapped one raises fault 68. A name
// without a drive is relative to the current directory, a leading separator starts at the
// host's root. Host trees are mostly lower case and names arrive upper-cased, so a component
// takes its exact match, else the first name in byte order that differs only in the case of a
// to z, else its own spelling. Each part is looked up in the directory that the file calls' walk
// reaches (host_names_posix.h); where the walk stops (a link it refuses, a directory it cannot
// list or that is missing), the rest keeps its own spelling and the fault shows when the name
// is used.
std::string ResolveHostPath(std::string_view dosName);

// A name inside a host directory ("" for the current one), the two joined by one "/".
std::string JoinHostPath(const std::string& directory, std::string_view name);

}  // namespace wendrop::platform
