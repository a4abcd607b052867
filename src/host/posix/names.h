#pragma once

// How a DOS file name finds its file in a Linux tree, for the host's file calls: the walk from a
// DOS name to the directory that holds its file, one part at a time from a directory descriptor,
// so that what a call checks and what it then opens, creates or removes are in the one directory
// it reached.
//
// The walks of a process share what they reach in the walk table. Each directory that a walk
// reaches after a part of the DOS name, and the drive's own directory, stays open there (to be read
// where a listing may need it, else for search alone) with the parts that led to it from the walk's
// start (the host's root or the current directory), each as given and as the host spells it, the
// host path walked and the links followed on the way. A later walk whose name begins with parts
// that look up the same from the same start takes up from the deepest such directory, and lists no
// directory on the way to it. That is sound because:
// - a part looks up the same when it is the same part of a DOS name as given, or when its text is
//   the spelling the earlier walk found, which an exact lookup and a case-blind one both take
//   first: the same lookups from the same directory reach the same directory, the host path shown
//   and the links counted included;
// - the table holds the very descriptor that the earlier walk checked, so a run as the
//   administrator follows no link on the way that its own rule did not let it follow, and a new
//   effective user (a child process that gives up root) finds the table empty;
// - a drive is looked up in its variable at every walk and its directory's parts are the key, so a
//   changed variable walks afresh; a walk from the current directory first makes sure it is still
//   the one the table's entries under it came from, which the table holds open so that no other
//   directory can take its identity.
// What the table holds is the tree as the process first walked it: a directory renamed, removed or
// closed to search later stays the one reached, as a process's current directory does. A run is
// short and changes no directory; the tests, which make many runs in one process and change trees
// between them, forget the table (ForgetWalkedDirectories).
// While the table keeps, a walk only looks at its last part, which the call that walked then opens
// itself, where the plain walk opens it for a look of its own; and it lists a directory of a tree
// spelt otherwise than the name through the descriptor it holds, where the plain walk opens the
// directory again for each listing. The two run out of descriptors at different calls. So the table
// keeps only in a process that may hold 256 descriptors at least, 16 directories at most, and when
// the host runs out of them it lets go of its own and keeps none from then on
// (GiveUpWalkedDirectories): the call is made again by the plain walk, which takes descriptors as
// it always did, so that a shortage is refused where and as it was without the table.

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
  int directory = AT_FDCWD;   // the open directory that holds the last part
  std::string name;           // the last part, as spelled in `directory`
  bool exists = false;        // the last part named something when the walk looked
  bool guardsLinks = false;   // the walk followed only the administrator's links
  std::string path;           // the whole name as a host path, spelled as far as the walk went
  bool ownsDirectory = true;  // else `directory` is the walk table's, open for later walks
  bool readable = false;      // `directory` was opened to be read, for a listing in it
  bool unread = false;        // and has not been read since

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

// Closes the walk table's descriptors, and keeps none from here on: for a call that the host
// refused for want of descriptors (67). Gives whether the table kept until now, so that the call
// is made again by the plain walk.
bool GiveUpWalkedDirectories();

}  // namespace wendrop::host
