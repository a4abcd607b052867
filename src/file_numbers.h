#pragma once

// The numbers the pass's two files are open under, by which the run's last words tell them
// apart: the line on standard error names the file a fault concerned, and a stop names the
// bulletin. OpenFile gives each file the lowest number free, and the run opens the callers log
// and then the bulletin with no other file open. It includes nothing of the program, so that the
// driver and its tests may name them from here.

namespace wendrop {

inline constexpr int kCallersLogFile = 1;
inline constexpr int kBulletinFile = 2;

}  // namespace wendrop
