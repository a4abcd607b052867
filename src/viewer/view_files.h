#pragma once

// The bulletin the viewer reads: a file, or standard input. It is read in blocks, so that a file
// of any size, a pipe or a FIFO is read as a stream to its end.

#include <string>
#include <string_view>

#include "host/byte_streams.h"

namespace wendrop::viewer {

// The name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

// Opens the file `name`, or standard input for "-" (bytes as they come, on Windows too). A FIFO
// waits for a writer. Gives "" on success, else the host's reason, such as "No such file or
// directory".
std::string OpenBulletin(const std::string& name, host::ByteStream& bulletin);

}  // namespace wendrop::viewer
