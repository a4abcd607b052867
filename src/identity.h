#pragma once

// The program's identity texts: the banner, the bulletin's footer and the error log's heading
// name the program with them. It includes nothing of the program, so that any folder, the viewer
// too, may take them from here.

#include <string_view>

namespace wendrop {

// The program's name, which each of its lines on standard error starts with.
inline constexpr std::string_view kProgramName = "wendrop";
inline constexpr std::string_view kTitleText = "Wendrop - The Ostrel Callers Log Bulletin";
inline constexpr std::string_view kVersionText = "1.02";
// One line of exactly 58 bytes, under the bulletin's table and in the closing frame.
inline constexpr std::string_view kNoticeText =
    "The list is rebuilt after every call - thanks for calling!";
static_assert(kNoticeText.size() == 58);

}  // namespace wendrop
