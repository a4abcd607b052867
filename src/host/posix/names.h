#pragma once

// How a DOS file name finds its file in a Linux tree, for the host's file calls: the walk from a
// DOS name to the directory that holds its file, one part at a time from a directory descriptor,
// so that what a call checks and what it then opens, creates or removes are in the one directory
// it reached.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_owner.h"

namespace wendrop::host {

// Maps a DOS name such as "D:\BBS\MWORK\CALLERS.LOG" to a host path; "\" and "/" both separate.
// A drive letter is looked up in WENDROP_DRIVE_<letter>; an unmapped one raises fault 68. A name
// without a drive is relative to the current directory, a leading separator starts at the
// host's root. Host trees are mostly lower case and names arrive upper-cased, so a component
// takes its exact match, else the first name in byte order that differs only in the case of a
// to z, else its own spelling. Each part is looked up in the directory that the walk below
// reaches; where the walk stops (a link it refuses, a directory it cannot list or that is
// missing), the rest keeps its own spelling and the fault shows when the name is used.
std::string ResolvePath(std::string_view dosName);

// A name inside a host directory ("" for the current one), the two joined by one "/".
std::string JoinPath(const std::string& directory, std::string_view name);

// Where a walk ends. Owns `directory` and closes it when it goes.
struct Place {
  int directory = AT_FDCWD;  // the open directory that holds the last part
  std::string name;          // the last part, as spelled in `directory`
  bool exists = false;       // the last part named something when the walk looked
  bool guardsLinks = false;  // the walk followed only the administrator's links
  std::string path;          // the whole name as a host path, spelled as far as the walk went

  Place() = default;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place();
};

// The host path a walk has reached, as ResolvePath gives it: "." for the current directory.
std::string HostPathOf(const Place& place);

enum class LastLink {
  Followed,  // a link as the last part is walked through to what it names
  Kept,      // the link is the place itself: for removing a name, never what it names
};

// The host's name for a user, "" when it knows none.
std::string UserNameOf(uid_t user);
// Whose the file that `info` describes is, and its permission bits.
FileOwner OwnerOf(const struct stat& info);

// Walks the host path of a DOS name, as ResolvePath maps it, from its start: the drive's
// directory, the host's root or the current directory. Each part of the DOS name takes its host
// spelling in the directory the walk has reached; when that directory cannot be listed for it
// (no read permission, too many open files, an I/O error), the walk stops with the host's fault.
// A missing directory on the way, or a file there, is 76.
// When the effective user is the administrator, the host follows no link on the way: a link is
// followed only when the administrator owns it, its target read from the link itself and, when
// relative, taken from the link's own directory, at most 40 links in all; any other link is 75,
// its place and owner kept with the refusal (host/errors.h). A missing part of the drive's own
// directory is kept as that. Other users' walks follow every link, as the host does. Raises 68
// for an unmapped drive.
std::int16_t WalkToPlace(std::string_view dosName, LastLink lastLink, Place& place);

}  // namespace wendrop::host
