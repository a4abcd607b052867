#pragma once

// The program's own screens, drawn on the console model. The banner clears the screen once;
// every later item first moves the cursor to its fixed place:
//
//   row 1-3   ╔═══╗ / ║ title - vversion ║ / ╚═══╝       light cyan box, yellow title at col 14
//   row 5     Processing Caller Log: nnnn                   yellow, from col 26; count at col 48
//   row 6     Writing Output File NAME                      yellow, from col 25
//   row 8-10  a second box, the notice at row 9, col 11     light cyan
//
// The colour one step leaves is the one the next writes in: yellow on black after the banner.

#include <cstdint>
#include <string_view>

namespace wendrop::driver {

void ShowBanner(std::string_view titleText, std::string_view versionText);
// The "####" field at row 5, column 48, over the blank after the colon.
void ShowLinesRead(std::int16_t linesRead);
// The count `linesRead` advanced by `moreLines` at once, wrapping as a 16-bit number, with the
// screen left as showing every count on the way would leave it: a count narrower than the one
// before leaves that one's last cells showing. Gives the count it ends at.
std::int16_t ShowMoreLinesRead(std::int16_t linesRead, std::uint64_t moreLines);
void ShowWritingBulletin(std::string_view bulletinName);
// Leaves the cursor at row 12, column 1.
void ShowClosingFrame(std::string_view noticeText);
void ResetColors();
// "Please set up the program!" with its beep, bright white blinking at row 5, column 7, and a
// wait of 3 seconds.
void ShowPleaseSetUp();

}  // namespace wendrop::driver
