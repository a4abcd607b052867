#pragma once

// The host's side of the test fixtures in test_support.cc. One implementation per host
// (test_support_posix.cc, test_support_windows.cc), each with the host's RunProgram and
// MakeReadOnly as well.

#include <string>

namespace wendrop {

// Makes a new, empty directory under the host's temporary directory and gives its absolute
// path; an empty text when that fails.
std::string MakeFreshTempDirectory();
// Linux: unsets every WENDROP_DRIVE_ variable. Windows has none to clear.
void ClearDriveVariables();
// Gives every file and directory under `root` its write permission back, so that it can be
// removed.
void MakeTreeWritable(const std::string& root);

}  // namespace wendrop
