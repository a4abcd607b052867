#pragma once

// The two paths the run builds from the host directory: plain text joins, no case change.

#include <string>
#include <string_view>

namespace wendrop::driver {

// The host directory with a "\" appended when its last byte is not one.
std::string WithTrailingBackslash(std::string_view hostDirectory);
std::string CallersLogPath(std::string_view hostDirectory);
std::string BulletinPath(std::string_view hostDirectory, std::string_view bulletinName);

}  // namespace wendrop::driver
