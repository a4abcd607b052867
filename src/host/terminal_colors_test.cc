#include "host/terminal_colors.h"

#include "test_support.h"

namespace wendrop::host {

TEST(TerminalColors, RedAndBlueSwapAndBrightColorsAreNinetyUp) {
  const struct {
    int pcColor;
    int foreground;
    int background;
  } cases[] = {
      {0, 30, 40},   // black
      {1, 34, 44},   // blue
      {4, 31, 41},   // red
      {6, 33, 43},   // brown, the terminal's yellow
      {7, 37, 47},   // light grey
      {9, 94, 44},   // light blue; a background has no bright form
      {14, 93, 43},  // yellow
      {15, 97, 47},  // white
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pcColor);
    EXPECT_EQ(c.foreground, TerminalForeground(c.pcColor));
    EXPECT_EQ(c.background, TerminalBackground(c.pcColor));
  }
}

}  // namespace wendrop::host
