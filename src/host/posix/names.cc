#include "host/posix/names.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "fault.h"
#include "host/errors.h"
#include "host/fault_locations.h"
#include "host/names.h"

namespace wendrop::host {

namespace {

// Symbolic links are followed this many times in one walk at most, as the host itself does.
constexpr int kMostLinksFollowed = 40;
// The walk table holds this many directories at most, and only in a process that may hold this
// many descriptors at least, so that the table's are a small share of them.
constexpr std::size_t kMostWalkedDirectories = 16;
constexpr rlim_t kLeastDescriptorsForTable = 256;

// A part of the name a walk is given: of the drive's directory, or of the DOS name.
struct NamePart {
  std::string given;         // as the name spells it
  bool fromDosName = false;  // spelled case-blind and shown in the path
  bool fromDrive = false;    // a part of the drive's own directory
  std::string spelling;      // as the host spells it, once the walk has passed it
};

struct WalkPart {
  std::string name;
  bool fromDosName = false;  // spelled case-blind and shown in the path; the drive's directory
                             // and link targets are host spellings already
  bool fromDrive = false;    // a part of the drive's own directory
  int namePart = -1;         // which of the name's parts it is; -1 for a part of a link's target
};

// Where a walk starts from: the host's root, or the current directory.
enum class Start { Root, CurrentDirectory };

// A directory of the walk table: one that a walk reached by the first parts of its name.
struct WalkedDirectory {
  Start start = Start::Root;
  std::vector<NamePart> parts;  // the parts that led there from the start, each walked
  int directory = -1;           // open for search alone (O_PATH) or to be read, the table's own
  bool readable = false;        // opened to be read: a listing reads it from its start
  std::string directoryPath;    // the host path as walked, link targets too
  int linksFollowed = 0;        // by the administrator's walk on its way there
};

// The walk table (names.h). The current directory is held while a directory under it is, so
// that a walk from the current one can tell whether it is still that one.
struct WalkTable {
  bool decided = false;  // whether `keeps` has been decided since the table was forgotten
  bool keeps = false;    // whether walks keep what they reach: room enough, no shortage met
  uid_t walker = 0;      // the effective user whose walks reached what it holds
  int root = -1;
  bool rootReadable = false;
  int currentDirectory = -1;
  dev_t currentDevice = 0;
  ino_t currentInode = 0;
  std::vector<WalkedDirectory> directories;
};
WalkTable walked;

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) {
    close(descriptor);
  }
  descriptor = -1;
}

// Closes what the table holds under the current directory, and the current directory.
void LetGoOfCurrentDirectory() {
  for (auto& directory : walked.directories) {
    if (directory.start == Start::CurrentDirectory) {
      CloseIfOpen(directory.directory);
    }
  }
  std::erase_if(walked.directories,
                [](const WalkedDirectory& directory) { return directory.directory < 0; });
  CloseIfOpen(walked.currentDirectory);
}

// Closes everything the table holds; what it keeps from here on is decided as before.
void LetGoOfTable() {
  LetGoOfCurrentDirectory();
  for (auto& directory : walked.directories) {
    CloseIfOpen(directory.directory);
  }
  walked.directories.clear();
  CloseIfOpen(walked.root);
}

// Whether a walk by `user` keeps what it reaches. Another user's walk may be refused where this
// one's was not, so a new walker finds the table empty.
bool TableKeeps(uid_t user) {
  if (!walked.decided) {
    rlimit limit{};
    walked.keeps =
        getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= kLeastDescriptorsForTable;
    walked.decided = true;
    walked.walker = user;
  }
  if (user != walked.walker) {
    LetGoOfTable();
    walked.walker = user;
  }
  return walked.keeps;
}

// Entries under the current directory stand for it only while it is the directory they were
// reached from, which the table holds open so that no other can take its identity.
void LetGoUnlessCurrentDirectoryStays() {
  if (walked.currentDirectory < 0) {
    return;
  }
  struct stat info {};
  if (fstatat(AT_FDCWD, ".", &info, 0) == 0 && info.st_dev == walked.currentDevice &&
      info.st_ino == walked.currentInode) {
    return;
  }
  LetGoOfCurrentDirectory();
}

// Whether the walk's part looks up what the earlier walk's did: a text that is the host
// spelling that walk found (an exact match is taken first, as by a case-blind lookup), or the
// same part of a DOS name as given.
bool LooksUpTheSame(const NamePart& part, const NamePart& earlier) {
  return part.given == earlier.spelling ||
         (part.fromDosName && earlier.fromDosName && part.given == earlier.given);
}

// The deepest directory of the table that the name's parts lead through before the last.
const WalkedDirectory* NearestWalked(Start start, const std::vector<NamePart>& parts) {
  if (start == Start::CurrentDirectory && parts.size() >= 2) {
    LetGoUnlessCurrentDirectoryStays();
  }
  const WalkedDirectory* nearest = nullptr;
  for (const auto& directory : walked.directories) {
    const std::size_t count = directory.parts.size();
    if (directory.start == start && count < parts.size() &&
        (nearest == nullptr || count > nearest->parts.size()) &&
        std::equal(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count),
                   directory.parts.begin(), LooksUpTheSame)) {
      nearest = &directory;
    }
  }
  return nearest;
}

// Holds the current directory for the table's entries under it.
bool HoldCurrentDirectory() {
  if (walked.currentDirectory >= 0) {
    return true;
  }
  const int current = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat info {};
  if (current < 0 || fstat(current, &info) != 0) {
    if (current >= 0) {
      close(current);
    }
    return false;
  }
  walked.currentDirectory = current;
  walked.currentDevice = info.st_dev;
  walked.currentInode = info.st_ino;
  return true;
}

// DOS upper-cases the letters a to z of a name alone.
unsigned char UpperCaseAscii(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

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

// The host directory a DOS drive letter stands for.
std::string DriveDirectory(char letter) {
  const std::string variable =
      std::string("WENDROP_DRIVE_") +
      static_cast<char>(UpperCaseAscii(static_cast<unsigned char>(letter)));
  const char* directory = std::getenv(variable.c_str());
  if (directory == nullptr || *directory == '\0') {
    RaiseFault(kFaultDeviceUnavailable, kLocationUnmappedDrive);
  }
  return directory;
}

// Adds the parts of `text` to `parts`: a DOS name's between its separators, a host path's
// between its slashes.
void AddNameParts(std::string_view text, bool fromDosName, bool fromDrive,
                  std::vector<NamePart>& parts) {
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !(fromDosName ? IsDosSeparator(text[end]) : text[end] == '/')) {
      ++end;
    }
    if (end > 0) {
      parts.push_back({std::string(text.substr(0, end)), fromDosName, fromDrive, ""});
    }
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
}

// Puts the parts of a link's target on the walk's stack, the first on top, above those already
// there.
void PushParts(std::string_view target, std::vector<WalkPart>& stack) {
  std::vector<NamePart> parts;
  AddNameParts(target, false, false, parts);
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    stack.push_back({std::move(part->given), false, false});
  }
}

// The spelling of `name` among the entries of `directory`: the name itself when it is there,
// else the first entry in byte order that differs from it only in the case of a to z, else the
// name as it stands. Gives the host's error when the directory cannot be listed, 0 when it was.
// The entries are read as the C library's readdir reads them, in blocks of 32 KiB, a directory
// removed meanwhile ending the list, without the look at the directory and the descriptor flags
// that opening a listing adds. A directory that the place holds open to be read is read through
// that descriptor, from its start, where any other is opened to be read.
int SearchSpelling(Place& place, std::string& name) {
  const int directory = place.directory;
  const bool own = place.readable && (place.unread || lseek(directory, 0, SEEK_SET) == 0);
  place.unread = false;
  const int listed = own ? directory : openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) {
    return errno;
  }
  alignas(dirent64) char entries[32 * 1024];
  std::string best;
  bool exact = false;
  int error = 0;
  while (!exact) {
    const ssize_t got = getdents64(listed, entries, sizeof entries);
    if (got <= 0) {
      error = got < 0 && errno != ENOENT ? errno : 0;
      break;
    }
    for (ssize_t at = 0; at < got && !exact;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      const std::string_view candidate = entry->d_name;
      exact = candidate == name;
      if (!exact && SameIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) {
        best = candidate;
      }
      at += entry->d_reclen;
    }
  }
  if (!own) {
    close(listed);
  }
  if (error == 0 && !exact && !best.empty()) {
    name = best;
  }
  return error;
}

void MoveTo(Place& place, int directory, bool readable = false) {
  if (place.directory >= 0 && place.ownsDirectory) {
    close(place.directory);
  }
  place.directory = directory;
  place.ownsDirectory = true;
  place.readable = readable;
  place.unread = readable;
}

// The walk between its steps.
struct Walk {
  Place& place;
  LastLink lastLink;
  std::vector<NamePart> nameParts{};  // the drive directory's, then the DOS name's
  std::vector<WalkPart> parts{};      // still to walk, the next one at the back
  int linksFollowed = 0;
  bool done = false;
  // The host path of the directory the walk stands in, as walked, link targets too: where a
  // link refused there is.
  std::string directoryPath{};
  std::string driveDirectory{};  // the drive's directory the walk started from, if any
  Start start = Start::Root;
  bool keeps = false;  // the table keeps what the walk reaches
  // The last part of the DOS name walked took a spelling of the host's own: the tree spells
  // its directories otherwise than the name does. Names arrive upper-cased and host trees are
  // mostly lower case, so a walk starts so.
  bool spelledOtherwise = true;
};

// Gives the table the directory the walk stands in, reached through the name's first `count`
// parts, when those end with a part of the DOS name or with the drive's own directory.
void KeepWalked(Walk& walk, std::size_t count) {
  Place& place = walk.place;
  const bool endsAPart = walk.nameParts[count - 1].fromDosName || !walk.nameParts[count].fromDrive;
  if (!walk.keeps || !endsAPart || place.directory < 0 || !place.ownsDirectory ||
      walked.directories.size() >= kMostWalkedDirectories ||
      (walk.start == Start::CurrentDirectory && !HoldCurrentDirectory())) {
    return;
  }
  walked.directories.push_back(
      {walk.start,
       std::vector<NamePart>(walk.nameParts.begin(),
                             walk.nameParts.begin() + static_cast<std::ptrdiff_t>(count)),
       place.directory, place.readable, walk.directoryPath, walk.linksFollowed});
  place.ownsDirectory = false;
}

// Starts the walk from the deepest directory of the table its name leads through, else from
// its start; gives how many of the name's parts that passes.
std::int16_t StartWalk(Walk& walk, std::size_t& passed) {
  Place& place = walk.place;
  passed = 0;
  const WalkedDirectory* nearest = walk.keeps ? NearestWalked(walk.start, walk.nameParts) : nullptr;
  if (nearest != nullptr) {
    place.directory = nearest->directory;
    place.ownsDirectory = false;
    place.readable = nearest->readable;
    place.unread = false;
    walk.directoryPath = nearest->directoryPath;
    walk.linksFollowed = nearest->linksFollowed;
    for (; passed < nearest->parts.size(); ++passed) {
      NamePart& part = walk.nameParts[passed];
      part.spelling = nearest->parts[passed].spelling;
      if (part.fromDosName) {
        place.path = JoinPath(place.path, part.spelling);
        walk.spelledOtherwise = part.spelling != part.given;
      }
    }
    return 0;
  }
  if (walk.start != Start::Root) {
    return 0;
  }
  if (walked.root < 0) {
    // While the table keeps, a directory that a listing may read is opened to be read.
    int root = walk.keeps ? open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    const bool readable = root >= 0;
    if (!readable) {
      root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (root < 0) {
      return FaultForError(errno);
    }
    MoveTo(place, root, readable);
    if (walk.keeps) {
      walked.root = root;
      walked.rootReadable = readable;
      place.ownsDirectory = false;
    }
  } else {
    place.directory = walked.root;
    place.ownsDirectory = false;
    place.readable = walked.rootReadable;
    place.unread = false;
  }
  walk.directoryPath = "/";
  return 0;
}

// `path` one part further on; "." stays where it is.
std::string Descend(const std::string& path, std::string_view name) {
  return name == "." ? path : JoinPath(path, name);
}

// Refuses with 75 for `cause` the link at `path` that `info` describes, its place and owner
// kept with the refusal.
std::int16_t RefuseLink(RefusalCause cause, const std::string& path, const struct stat& info) {
  const auto fault = RefuseAs(cause);
  LastRefusal().path = path;
  LastRefusal().owner = OwnerOf(info);
  return fault;
}

// Tries `name` in `directory`: opened as a place on the walk rather than a file to read, so that
// nothing is read, no pipe is waited for and only the right to search is needed; first as a
// directory when one is expected, which then needs no further look (`isDirectory`); or, given
// `info`, only looked at. A directory to be listed next is opened to be read where it may be
// (`isReadable`), else as any other: a refusal is always the search-only open's. Gives the
// host's error, 0 when found.
int TryPart(int directory, const std::string& name, bool hostFollows, bool directoryExpected,
            bool toBeListed, struct stat* info, int& entry, bool& isDirectory, bool& isReadable) {
  entry = -1;
  isDirectory = false;
  isReadable = false;
  if (info != nullptr) {
    return fstatat(directory, name.c_str(), info, hostFollows ? 0 : AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : errno;
  }
  const int following = hostFollows ? 0 : O_NOFOLLOW;
  if (directoryExpected && toBeListed) {
    entry = openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | following);
    if (entry >= 0) {
      isDirectory = true;
      isReadable = true;
      return 0;
    }
    if (errno == ENOENT) {
      return ENOENT;
    }
  }
  const int flags = O_PATH | O_CLOEXEC | following;
  if (directoryExpected) {
    entry = openat(directory, name.c_str(), flags | O_DIRECTORY);
    if (entry >= 0) {
      isDirectory = true;
      return 0;
    }
    if (errno != ENOTDIR) {
      return errno;
    }
  }
  entry = openat(directory, name.c_str(), flags);
  return entry < 0 ? errno : 0;
}

// Whether the tree goes on spelt otherwise than the name past `part`, as spelt now.
bool GoesOnSpeltOtherwise(const Walk& walk, const WalkPart& part) {
  if (!part.fromDosName) {
    return walk.spelledOtherwise;
  }
  return part.name != walk.nameParts[static_cast<std::size_t>(part.namePart)].given;
}

// Finds `part` in the directory reached, as TryPart tries it. A part of the DOS name takes its
// host spelling: tried as it stands and, when it is not there, looked for in the directory's
// list. A directory on the way, where the directories before it took a spelling of the host's
// own, is listed for first instead, which saves the try: a tree spells its directories alike,
// while a file may be one the program made under its DOS name. A name there as it stands is
// then its own spelling, and where the directory cannot be listed the part is tried as it
// stands, the listing's refusal being the fault when it is not there: either order finds what
// the other does. While the table keeps, a directory on the way of a tree spelt otherwise
// than the name is opened to be read, for the listing in it that comes next. The host's error,
// when the part is not found, in `error`.
std::int16_t FindPart(Walk& walk, WalkPart& part, bool hostFollows, bool directoryExpected,
                      struct stat* info, int& entry, bool& isDirectory, bool& isReadable,
                      int& error) {
  const int directory = walk.place.directory;
  const bool listFirst = part.fromDosName && directoryExpected && walk.spelledOtherwise;
  const int listingError = listFirst ? SearchSpelling(walk.place, part.name) : 0;
  error =
      TryPart(directory, part.name, hostFollows, directoryExpected,
              walk.keeps && GoesOnSpeltOtherwise(walk, part), info, entry, isDirectory, isReadable);
  if (error != ENOENT || !part.fromDosName || (listFirst && listingError == 0)) {
    return 0;
  }
  // A dangling link is there as it stands too, and keeps its spelling.
  struct stat linkInfo {};
  if (hostFollows && fstatat(directory, part.name.c_str(), &linkInfo, AT_SYMLINK_NOFOLLOW) == 0) {
    return 0;
  }
  if (listFirst) {
    return FaultForError(listingError);
  }
  std::string spelling = part.name;
  if (const int listed = SearchSpelling(walk.place, spelling); listed != 0) {
    return FaultForError(listed);
  }
  if (spelling != part.name) {
    part.name = spelling;
    error = TryPart(directory, part.name, hostFollows, directoryExpected,
                    walk.keeps && GoesOnSpeltOtherwise(walk, part), info, entry, isDirectory,
                    isReadable);
  }
  return 0;
}

// Walks on through `link`, a symbolic link at `linkPath`, when the administrator owns it, else
// 75. The owner and the target are read from the one descriptor, so no other link can take its
// place in between. A relative target goes on from the link's own directory, where the walk
// stands.
std::int16_t FollowAdministratorsLink(Walk& walk, int link, const struct stat& info, bool last,
                                      const std::string& linkPath) {
  if (info.st_uid != 0) {
    return RefuseLink(RefusalCause::ForeignLink, linkPath, info);
  }
  if (++walk.linksFollowed > kMostLinksFollowed) {
    return RefuseLink(RefusalCause::TooManyLinks, linkPath, info);
  }
  char target[PATH_MAX];
  const ssize_t length = readlinkat(link, "", target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
    return RefuseLink(RefusalCause::UnreadableLink, linkPath, info);
  }
  if (target[0] == '/') {
    const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
      return FaultForError(errno);
    }
    MoveTo(walk.place, root);
    walk.directoryPath = "/";
  }
  PushParts(std::string_view(target, static_cast<std::size_t>(length)), walk.parts);
  if (last && walk.parts.empty()) {
    walk.parts.push_back({".", false});  // a target of no parts ("/") is the place itself
  }
  return 0;
}

// A part of the drive's own directory that is missing, or no directory, is the drive's fault
// rather than the DOS name's: the refusal names the drive's directory.
std::int16_t BlameDriveFor(const Walk& walk, const WalkPart& part, std::int16_t fault) {
  const Refusal& refusal = LastRefusal();
  if (part.fromDrive && (refusal.hostError == ENOENT || refusal.hostError == ENOTDIR)) {
    LastRefusal().cause = RefusalCause::MissingDriveDirectory;
    LastRefusal().path = walk.driveDirectory;
  }
  return fault;
}

// A part the walk did not find: the last one is to be created, or missing; any other is 76
// when missing, with the host's own words for it, else the host's fault.
std::int16_t Missed(Walk& walk, const WalkPart& part, bool last, int error) {
  if (error == ENOENT && last) {
    walk.place.name = part.name;
    walk.done = true;
    return 0;
  }
  return BlameDriveFor(
      walk, part,
      error == ENOENT ? FaultForError(error, kFaultPathNotFound) : FaultForError(error));
}

// One step of the walk, onto `part` in the directory reached. A directory on the way is opened
// as one; the last part is only looked at when the walk keeps what it reaches, the call that
// walked opening it itself, unless it is a link that the administrator's walk follows.
std::int16_t Step(Walk& walk, WalkPart part) {
  Place& place = walk.place;
  const bool last = walk.parts.empty();
  const bool keepLink = last && walk.lastLink == LastLink::Kept;
  const bool lookOnly = last && walk.keeps;
  struct stat info {};
  int entry = -1;
  bool isDirectory = false;
  bool isReadable = false;
  int error = 0;
  const auto fault = FindPart(walk, part, !place.guardsLinks && !keepLink, !last,
                              lookOnly ? &info : nullptr, entry, isDirectory, isReadable, error);
  if (part.namePart >= 0) {
    NamePart& named = walk.nameParts[static_cast<std::size_t>(part.namePart)];
    named.spelling = part.name;
    if (named.fromDosName) {
      walk.spelledOtherwise = named.spelling != named.given;
    }
  }
  if (part.fromDosName) {
    place.path = JoinPath(place.path, part.name);
  }
  if (fault != 0) {
    return fault;
  }
  if (error != 0) {
    return Missed(walk, part, last, error);
  }
  if (isDirectory) {
    MoveTo(place, entry, isReadable);
    walk.directoryPath = Descend(walk.directoryPath, part.name);
    return 0;
  }
  if (lookOnly) {
    if (!S_ISLNK(info.st_mode) || keepLink) {
      place.name = part.name;
      place.exists = true;
      walk.done = true;
      return 0;
    }
    entry = openat(place.directory, part.name.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    if (entry < 0) {
      return Missed(walk, part, last, errno);
    }
  }
  std::int16_t stepFault = 0;
  if (fstat(entry, &info) != 0) {
    stepFault = FaultForError(errno);
  } else if (S_ISLNK(info.st_mode) && !keepLink) {
    stepFault =
        FollowAdministratorsLink(walk, entry, info, last, Descend(walk.directoryPath, part.name));
  } else if (last) {
    place.name = part.name;
    place.exists = true;
    walk.done = true;
  } else if (S_ISDIR(info.st_mode)) {
    MoveTo(place, entry);
    walk.directoryPath = Descend(walk.directoryPath, part.name);
    return 0;
  } else {
    // A file where a directory should be: 76.
    stepFault = BlameDriveFor(walk, part, FaultForError(ENOTDIR));
  }
  close(entry);
  return stepFault;
}

// The walk, from the nearest directory of the table.
std::int16_t WalkFromNearest(std::string_view dosName, LastLink lastLink, Place& place) {
  const uid_t user = geteuid();
  place.guardsLinks = user == 0;
  Walk walk{place, lastLink};
  walk.keeps = TableKeeps(user);
  std::string_view rest = dosName;
  std::string start;
  if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == ':') {
    start = DriveDirectory(rest[0]);
    walk.driveDirectory = start;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsDosSeparator(rest[0])) {
    start = "/";
  }
  place.path = start;
  walk.start = !start.empty() && start.front() == '/' ? Start::Root : Start::CurrentDirectory;
  AddNameParts(start, false, !walk.driveDirectory.empty(), walk.nameParts);
  AddNameParts(rest, true, false, walk.nameParts);
  std::size_t passed = 0;
  if (const auto fault = StartWalk(walk, passed); fault != 0) {
    return fault;
  }
  for (std::size_t index = walk.nameParts.size(); index > passed; --index) {
    const NamePart& part = walk.nameParts[index - 1];
    walk.parts.push_back(
        {part.given, part.fromDosName, part.fromDrive, static_cast<int>(index - 1)});
  }
  while (!walk.parts.empty() && !walk.done) {
    WalkPart part = std::move(walk.parts.back());
    walk.parts.pop_back();
    if (part.namePart > 0) {
      KeepWalked(walk, static_cast<std::size_t>(part.namePart));
    }
    if (const auto fault = Step(walk, std::move(part)); fault != 0) {
      // The rest of the name as given, for the path shown.
      for (auto left = walk.parts.rbegin(); left != walk.parts.rend(); ++left) {
        if (left->fromDosName) {
          place.path = JoinPath(place.path, left->name);
        }
      }
      return fault;
    }
  }
  if (!walk.done) {
    place.name = ".";  // the name is where the walk started: "D:", "\"
    place.exists = true;
  }
  return 0;
}

}  // namespace

std::string UserNameOf(uid_t user) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  constexpr std::size_t kLargestEntry = 1 << 20;
  for (;;) {
    const int error = getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < kLargestEntry) {
      buffer.resize(buffer.size() * 2);
    } else if (error != EMFILE && error != ENFILE) {
      break;
    } else if (!GiveUpWalkedDirectories()) {
      break;  // the walk table took none of the descriptors the lookup wanted
    }
  }
  return found != nullptr ? std::string(found->pw_name) : std::string();
}

FileOwner OwnerOf(const struct stat& info) {
  FileOwner owner;
  owner.administrators = info.st_uid == 0;
  owner.userId = static_cast<std::uint32_t>(info.st_uid);
  owner.userName = UserNameOf(info.st_uid);
  owner.permissions = static_cast<std::uint32_t>(info.st_mode & 07777);
  return owner;
}

Place::~Place() {
  if (directory >= 0 && ownsDirectory) {
    close(directory);
  }
}

std::int16_t WalkToPlace(std::string_view dosName, LastLink lastLink, Place& place) {
  const auto fault = WalkFromNearest(dosName, lastLink, place);
  if (fault != kFaultTooManyFiles || !GiveUpWalkedDirectories()) {
    return fault;
  }
  // Without the table's descriptors the walk is as it would be without the table.
  MoveTo(place, AT_FDCWD);
  place.name.clear();
  place.exists = false;
  place.path.clear();
  TakeRefusal();
  return WalkFromNearest(dosName, lastLink, place);
}

bool GiveUpWalkedDirectories() {
  const bool kept = walked.keeps;
  LetGoOfTable();
  walked.keeps = false;
  return kept;
}

void ForgetWalkedDirectories() {
  LetGoOfTable();
  walked = WalkTable{};
}

std::string JoinPath(const std::string& directory, std::string_view component) {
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

std::string HostPathOf(const Place& place) {
  return place.path.empty() ? std::string(".") : place.path;
}

std::string ResolvePath(std::string_view dosName) {
  Place place;
  // A fault here shows again when the name is used; the path shown keeps the rest as given.
  WalkToPlace(dosName, LastLink::Kept, place);
  return HostPathOf(place);
}

}  // namespace wendrop::host
