#pragma once

// The viewer's reading and writing, with the host's reason when either fails.

#include <string>
#include <string_view>

namespace wendrop::viewer {

// Reads the whole file into `bytes`. Gives "" on success, else the host's reason, such as "No
// such file or directory" or "Is a directory".
std::string ReadWholeFile(const std::string& path, std::string& bytes);

// Writes all of `bytes` to standard output and flushes it. Gives "" on success, else the host's
// reason, such as "No space left on device".
std::string WriteToStandardOutput(std::string_view bytes);

}  // namespace wendrop::viewer
