/*
 * Joins fixed tails to a directory that WithTrailingBackslash must have ended first, since the
 * path builders add no separator.
 */
#include "driver/paths.h"

#include "platform/text.h"

namespace wendrop::driver {

std::string WithTrailingBackslash(std::string_view hostDirectory) {
  // An empty directory skips back(), undefined there, and becomes a lone backslash.
  if (!hostDirectory.empty() && hostDirectory.back() == '\\') {
    return std::string(hostDirectory);
  }
  return platform::JoinText(hostDirectory, "\\");
}

std::string CallersLogPath(std::string_view hostDirectory) {
  return platform::JoinText(hostDirectory, "mwork\\callers.log");
}

std::string BulletinPath(std::string_view hostDirectory, std::string_view bulletinName) {
  return platform::JoinText(platform::JoinText(hostDirectory, "display\\"), bulletinName);
}

}  // namespace wendrop::driver
