/*
 * Swaps bits 0 and 2 through a table: PC colour 12 masks to 4, offset 1, giving foreground 91 and
 * background 41.
 */
#include "host/terminal_colors.h"

namespace wendrop::host {

namespace {

int TerminalColorOffset(int pcColor) {
  constexpr int kOffsets[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOffsets[pcColor & 7];
}

}  // namespace

int TerminalForeground(int pcColor) {
  return (pcColor >= 8 ? 90 : 30) + TerminalColorOffset(pcColor);
}

int TerminalBackground(int pcColor) {
  return 40 + TerminalColorOffset(pcColor);
}

}  // namespace wendrop::host
