#pragma once

// The Linux side of host_names.h for the host's file calls: the walk from a DOS name to the
// directory that holds its file, one part at a time from a directory descriptor, so that what
// a call checks and what it then opens, creates or removes are in the one directory it reached.

#include <fcntl.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wendrop::platform {

// Where a walk ends. Owns `directory` and closes it when it goes.
struct HostPlace {
  int directory = AT_FDCWD;  // the open directory that holds the last part
  std::string name;          // the last part, as spelled in `directory`
  bool exists = false;       // the last part named something when the walk looked
  bool guardsLinks = false;  // the walk followed only the administrator's links
  std::string path;          // the whole name as a host path, spelled as far as the walk went

  HostPlace() = default;
  HostPlace(const HostPlace&) = delete;
  HostPlace& operator=(const HostPlace&) = delete;
  ~HostPlace();
};

enum class LastLink {
  Followed,  // a link as the last part is walked through to what it names
  Kept,      // the link is the place itself: for removing a name, never what it names
};

// Walks the host path of a DOS name, as ResolveHostPath maps it, from its start: the drive's
// directory, the host's root or the current directory. Each part of the DOS name takes its host
// spelling in the directory the walk has reached; when that directory cannot be listed for it
// (no read permission, too many open files, an I/O error), the walk stops with the host's fault.
// A missing directory on the way, or a file there, is 76.
// When the effective user is the administrator, the host follows no link on the way: a link is
// followed only when the administrator owns it, its target read from the link itself and, when
// relative, taken from the link's own directory, at most 40 links in all; any other link is 75.
// Other users' walks follow every link, as the host does. Raises 68 for an unmapped drive.
std::int16_t WalkToHostPlace(std::string_view dosName, LastLink lastLink, HostPlace& place);

}  // namespace wendrop::platform
