#pragma once

// Code page 437, the PC's character set, shown on today's terminals as UTF-8.

#include <string_view>

namespace wendrop::platform {

// The UTF-8 bytes of the glyph of `byte`; 0 to 31 and 127 are the PC's picture glyphs, byte 0 a
// blank.
std::string_view Cp437Glyph(unsigned char byte);

}  // namespace wendrop::platform
