#pragma once

// A name from outside the program, such as a file's, made fit to show on a terminal or in a
// page: no name can move the cursor, change the colours or break the line it stands in.

#include <string>
#include <string_view>

namespace wendrop::platform {

// `name` with valid UTF-8 kept as it is, but each control byte (0 to 31 and 127), each byte of a
// C1 control (U+0080 to U+009F) and each byte that is no part of valid UTF-8 written as "\x"
// and two lower-case hex digits, as in "\x1b[31m.bbs".
std::string VisibleName(std::string_view name);

}  // namespace wendrop::platform
