/*
 * Turns a DOS name into a host path from left to right. The drive or a leading separator sets the
 * start, then each part is looked up in the path built so far and its host spelling appended, so a
 * later part depends on the spellings chosen before it. An unmapped drive raises a fault; a part
 * that is not found keeps its own spelling.
 */
#include "platform/host_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/text.h"

namespace wendrop::platform {

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseAscii(static_cast<unsigned char>(a[i])) !=
        UpperCaseAscii(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// lstat looks at the link itself, so a dangling link still counts as an exact match.
bool HostEntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The spelling of `component` inside `directory` on the host: itself when it exists, else the
// first entry in byte order that differs only in the case of a to z, else itself.
std::string HostSpelling(const std::string& directory, std::string_view component) {
  if (component == "." || component == ".." ||
      HostEntryExists(JoinHostPath(directory, component))) {
    return std::string(component);
  }
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) {
    return std::string(component);
  }
  std::string best;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    // readdir gives entries in no set order, so the listing is read to its end and the smallest
    // match kept.
    if (SameIgnoringAsciiCase(name, component) && (best.empty() || name < best)) {
      best = name;
    }
  }
  closedir(listing);
  return best.empty() ? std::string(component) : best;
}

// The host directory a DOS drive letter stands for.
std::string DriveDirectory(char letter) {
  const std::string variable =
      std::string("WENDROP_DRIVE_") +
      static_cast<char>(UpperCaseAscii(static_cast<unsigned char>(letter)));
  const char* directory = std::getenv(variable.c_str());
  // An empty value counts as unmapped; otherwise "D:\BBS" would turn into a path relative to the
  // current directory.
  if (directory == nullptr || *directory == '\0') {
    RaiseFault(kFaultDeviceUnavailable, 611);
  }
  return directory;
}

}  // namespace

std::string JoinHostPath(const std::string& directory, std::string_view component) {
  if (directory.empty()) {
    return std::string(component);
  }
  std::string path = directory;
  if (path.back() != '/') {
    path += '/';
  }
  path.append(component);
  return path;
}

std::string ResolveHostPath(std::string_view dosName) {
  std::string path;
  std::string_view rest = dosName;
  if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == ':') {
    path = DriveDirectory(rest[0]);
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsDosSeparator(rest[0])) {
    path = "/";
  }
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsDosSeparator(rest[end])) {
      ++end;
    }
    // An empty part is skipped, so "D:\BBS" and "D:BBS" give the same path, as do doubled
    // separators.
    if (end > 0) {
      path = JoinHostPath(path, HostSpelling(path, rest.substr(0, end)));
    }
    // The separator goes with its part; the last part may have none, and removing more than is
    // left is undefined.
    rest.remove_prefix(end == rest.size() ? end : end + 1);
  }
  return path.empty() ? std::string(".") : path;
}

}  // namespace wendrop::platform
