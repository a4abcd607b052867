#pragma once

// The one place where the host's error codes become the program's fault numbers, where a
// refused lock is told from a file system without locks, and where the host's last refusal is
// kept for the line that says what made a run fail.

#include <cstdint>
#include <optional>
#include <string>

#include "host/file_owner.h"

namespace wendrop::host {

// The host's error code as a fault number; anything not named here is 57. The code is kept as
// the host's last refusal (TakeRefusal).
// Linux, from errno: ENOENT 53 (callers that know a directory is missing use 76), ENOTDIR 76,
// EACCES, EPERM and EISDIR 75, EROFS 70, ENOSPC, EDQUOT and EFBIG 61, EMFILE and ENFILE 67,
// ENXIO and ENODEV 68, ENOMEM 7.
// Windows, from GetLastError: file not found 53, path not found 76, access denied, sharing and
// lock violations 75, write-protected 70, disk full 61, too many open files 67, drive not ready
// 71, CRC and sector errors 72, invalid drive, bad network path and missing device 68, out of
// memory 7.
std::int16_t FaultForError(int hostError);
// For a refusal whose fault the caller knows better than the code alone (a missing file whose
// directory is missing too): keeps the code as the host's last refusal and gives `faultNumber`.
std::int16_t FaultForError(int hostError, std::int16_t faultNumber);

// What the host found where it refused, beyond its error code: the program's own rule that
// refused a file (no error code then), or what explains the host's refusal.
enum class RefusalCause {
  None,
  Directory,  // a directory where a file should be
  Pipe,       // a FIFO
  Socket,
  Device,                 // a character or block device
  NotADiskFile,           // on Windows, a pipe, console or device that is not a file on a disk
  HiddenOrSystemFile,     // on Windows, a file that DOS did not take as a normal one
  ReadOnlyFile,           // the read-only attribute, for a file to be written or deleted
  ForeignLink,            // a symbolic link the administrator's walk does not follow
  TooManyLinks,           // more links in one name than the host follows
  UnreadableLink,         // a link whose target cannot be read
  LinkInPlace,            // a link that took the file's place once the walk had looked
  MissingDriveDirectory,  // the drive's own directory is missing, or no directory
};

// The host's last refusal: its code and the fault it gave, and what the host found there.
// Taking it forgets it, so that a refusal is told with the one fault it caused and never with a
// later one.
struct Refusal {
  int hostError = 0;  // 0 for a refusal by a rule of the program's own
  std::int16_t faultNumber = 0;
  RefusalCause cause = RefusalCause::None;
  // The file was not there, and the host refused to create it for the reason its code gives.
  bool absent = false;
  // Where the cause lies: the link that was not followed or could not be read, or the drive's
  // directory (its WENDROP_DRIVE_ value) that is missing.
  std::string path;
  // Whose the link is that was not followed, or the file that a refusal of permission concerns.
  std::optional<FileOwner> owner;
};
Refusal TakeRefusal();
// The refusal just given, for the call that gave it to add what it found.
Refusal& LastRefusal();
// Puts a refusal taken earlier back as the last one: a call that tries again in another way
// tells the first refusal, not the last.
void KeepRefusal(const Refusal& refusal);
// Refuses by a rule of the program's own: 75, kept as the last refusal with its cause.
std::int16_t RefuseAs(RefusalCause cause);

// The host's own words for one of its error codes, as its tools print them: strerror's text on
// Linux ("No such file or directory"), the system's message on Windows, without its full stop.
std::string ErrorText(int hostError);

// What a refused try at the lock of a file to be written means (LockForWriting).
enum class LockRefusal {
  TryAgain,  // another run holds the lock, or the try was interrupted
  NoLocks,   // the file system keeps no locks: the file is written without one
  Fault,     // anything else, the fault FaultForError gives
};
// Linux, from flock's errno: EWOULDBLOCK and EINTR TryAgain; ENOLCK, EOPNOTSUPP and EINVAL
// NoLocks. Windows, from LockFileEx's GetLastError: lock violation and I/O pending TryAgain; not
// supported and invalid function NoLocks. A sharing violation is TryAgain too, for an open that
// another program's hold refuses (OpenWhenNotHeld).
LockRefusal LockRefusalOf(int hostError);

}  // namespace wendrop::host
