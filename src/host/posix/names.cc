#include "host/posix/names.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct WalkPart {
  std::string name;
  bool fromDosName = false;  // spelled case-blind and shown in the path; the drive's directory
                             // and link targets are host spellings already
  bool fromDrive = false;    // a part of the drive's own directory
};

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

// Puts the parts of `text` on the walk's stack, the first on top, above those already there.
void PushParts(std::string_view text, bool fromDosName, std::vector<WalkPart>& stack,
               bool fromDrive = false) {
  std::vector<WalkPart> parts;
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !(fromDosName ? IsDosSeparator(text[end]) : text[end] == '/')) {
      ++end;
    }
    if (end > 0) {
      parts.push_back({std::string(text.substr(0, end)), fromDosName, fromDrive});
    }
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  stack.insert(stack.end(), parts.rbegin(), parts.rend());
}

// The first entry of `directory` in byte order that differs from `name` only in the case of a
// to z, or `name` itself when there is none. A directory that cannot be listed is the host's
// fault, never a name taken as absent.
std::int16_t SearchSpelling(int directory, std::string& name) {
  const int listed = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = listed < 0 ? nullptr : fdopendir(listed);
  if (listing == nullptr) {
    const int error = errno;
    if (listed >= 0) {
      close(listed);
    }
    return FaultForError(error);
  }
  std::string best;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) {
      break;
    }
    const std::string_view candidate = entry->d_name;
    if (SameIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  const int error = errno;
  closedir(listing);
  if (error != 0) {
    return FaultForError(error);
  }
  if (!best.empty()) {
    name = best;
  }
  return 0;
}

void MoveTo(Place& place, int directory) {
  if (place.directory >= 0) {
    close(place.directory);
  }
  place.directory = directory;
}

// The walk between its steps.
struct Walk {
  Place& place;
  LastLink lastLink;
  std::vector<WalkPart> parts{};  // still to walk, the next one at the back
  int linksFollowed = 0;
  bool done = false;
  // The host path of the directory the walk stands in, as walked, link targets too: where a
  // link refused there is.
  std::string directoryPath{};
  std::string driveDirectory{};  // the drive's directory the walk started from, if any
};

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

// Opens `part` in the directory reached, as a place on the walk rather than a file to read:
// nothing is read, no pipe is waited for and only the right to search is needed. A part of the
// DOS name that is not there as it stands takes its host spelling. Gives the descriptor, or -1
// with the host's error in `error`.
std::int16_t OpenPart(const Walk& walk, WalkPart& part, bool hostFollows, int& entry, int& error) {
  const int directory = walk.place.directory;
  const int flags = O_PATH | O_CLOEXEC | (hostFollows ? 0 : O_NOFOLLOW);
  entry = openat(directory, part.name.c_str(), flags);
  error = entry < 0 ? errno : 0;
  if (error != ENOENT || !part.fromDosName) {
    return 0;
  }
  // A dangling link is there as it stands too, and keeps its spelling.
  struct stat info {};
  if (hostFollows && fstatat(directory, part.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return 0;
  }
  std::string spelling = part.name;
  if (const auto fault = SearchSpelling(directory, spelling); fault != 0) {
    return fault;
  }
  if (spelling != part.name) {
    part.name = spelling;
    entry = openat(directory, part.name.c_str(), flags);
    error = entry < 0 ? errno : 0;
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
  PushParts(std::string_view(target, static_cast<std::size_t>(length)), false, walk.parts);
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

// One step of the walk, onto `part` in the directory reached.
std::int16_t Step(Walk& walk, WalkPart part) {
  Place& place = walk.place;
  const bool last = walk.parts.empty();
  const bool keepLink = last && walk.lastLink == LastLink::Kept;
  int entry = -1;
  int error = 0;
  const auto fault = OpenPart(walk, part, !place.guardsLinks && !keepLink, entry, error);
  if (part.fromDosName) {
    place.path = JoinPath(place.path, part.name);
  }
  if (fault != 0) {
    return fault;
  }
  if (entry < 0) {
    if (error == ENOENT && last) {
      place.name = part.name;  // to be created, or missing
      walk.done = true;
      return 0;
    }
    // A missing directory on the way: 76, with the host's own words for it.
    return BlameDriveFor(
        walk, part,
        error == ENOENT ? FaultForError(error, kFaultPathNotFound) : FaultForError(error));
  }
  struct stat info {};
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

}  // namespace

std::string UserNameOf(uid_t user) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  constexpr std::size_t kLargestEntry = 1 << 20;
  while (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < kLargestEntry) {
    buffer.resize(buffer.size() * 2);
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
  if (directory >= 0) {
    close(directory);
  }
}

std::int16_t WalkToPlace(std::string_view dosName, LastLink lastLink, Place& place) {
  place.guardsLinks = geteuid() == 0;
  Walk walk{place, lastLink};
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
  PushParts(rest, true, walk.parts);
  PushParts(start, false, walk.parts, !walk.driveDirectory.empty());
  if (!start.empty() && start.front() == '/') {
    const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
      return FaultForError(errno);
    }
    MoveTo(place, root);
    walk.directoryPath = "/";
  }
  while (!walk.parts.empty() && !walk.done) {
    WalkPart part = std::move(walk.parts.back());
    walk.parts.pop_back();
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
