#pragma once

// PC colours as the colour numbers of a terminal's control sequences ("\x1b[<n>m"). The PC has
// blue in bit 0 and red in bit 2 of a colour, a terminal has them the other way round.

namespace wendrop::host {

// 30 to 37 for the PC's colours 0 to 7, 90 to 97, the bright ones, for 8 to 15.
int TerminalForeground(int pcColor);
// 40 to 47 for the colour of the low three bits.
int TerminalBackground(int pcColor);

}  // namespace wendrop::host
