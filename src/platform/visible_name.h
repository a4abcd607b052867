#pragma once

// A name from outside the program, such as a file's, made fit to show on a terminal, in a page
// or in a line on standard error: no name can move the cursor, change the colours or break the
// line it stands in. Both programs show names so.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace wendrop::platform {

// `name` with valid UTF-8 kept as it is, but each control byte (0 to 31 and 127), each byte of a
// C1 control (U+0080 to U+009F) and each byte that is no part of valid UTF-8 written as "\x"
// and two lower-case hex digits, as in "\x1b[31m.bbs".
std::string VisibleName(std::string_view name);

// The most bytes one character of a name takes in its visible form: a C1 control's two bytes,
// each as "\xHH".
inline constexpr std::size_t kLongestVisibleCharacter = 8;

// The same form made without allocating, for a stop's handler: the visible form of as many whole
// characters from the start of `name` as fit in `room` (at least kLongestVisibleCharacter
// bytes), which are then dropped from `name`. Async-signal-safe.
std::string_view TakeVisiblePiece(std::string_view& name, std::span<char> room);

}  // namespace wendrop::platform
