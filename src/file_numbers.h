#pragma once

// The numbers the run opens its files under. The callers log and the bulletin are open together
// through the pass; the setup file is closed before the callers log opens, and the error log
// opens only once every other file is closed, so both take number 1 too. It includes nothing of
// the program, so that every step, its tests, the benchmarks and the fuzz targets may name the
// files from here.

namespace wendrop {

inline constexpr int kSetupFile = 1;
inline constexpr int kCallersLogFile = 1;
inline constexpr int kBulletinFile = 2;
inline constexpr int kErrorLogFile = 1;

}  // namespace wendrop
