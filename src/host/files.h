#pragma once

// The host's file calls, as the numbered text files need them. One implementation per host;
// everything above them is the same everywhere. Each call gives 0 on success or the fault number
// of the host's refusal, so that the caller names the place in the fault it raises.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_identity.h"
#include "host/file_owner.h"

namespace wendrop::host {

using Handle = std::intptr_t;

enum class Access { ReadOnly, WriteOnly, ReadWrite };
enum class Create {
  No,        // the file must exist
  IfAbsent,  // created, empty, when absent
  // The same, and writable by its owner alone whatever the host's default for new files: a file
  // made only to be measured, which a run as the administrator can then take as its own.
  IfAbsentForOwner,
};

// The host path of a DOS name (drive mapping and case folding where the host needs them).
// Raises fault 68 for a drive the host cannot reach.
std::string PathOf(std::string_view dosName);

// Opens the regular file a DOS name names, the name mapped as PathOf maps it, and gives in
// `hostPath` the path PathOf gives for it, reached by the walk that opens it, whether the open
// succeeds or not (all but an unmapped drive's 68 reach one). Refuses with
// 75 a directory, anything else that is not a regular file (a pipe, a socket, a device: the open
// never waits for one), and writing to a file with the read-only attribute; a missing file is
// 53, a missing directory on the way 76, a name the host cannot hold 64. When the program runs
// as the host's administrator, every symbolic link on the way and the file itself, when it is
// one, is followed only if the administrator owns the link, else refused with 75, so that
// nobody who can write in a board's directory can point a run at another file or directory.
std::int16_t Open(std::string_view dosName, Access access, Create create, Handle& handle,
                  std::string& hostPath);
// Opens as Open does, and waits as LockForWriting does while another program holds the file
// open without sharing it as this open needs: on Windows a node's host that shows the bulletin
// to a caller or writes its callers log, and lets go within moments (a sharing or lock
// violation). 70 when it holds the file longer than `patienceMilliseconds`; Linux has no such
// refusal, and its opens give what Open gives.
std::int16_t OpenWhenNotHeld(std::string_view dosName, Access access, Create create,
                             int patienceMilliseconds, Handle& handle, std::string& hostPath);
// Waits up to `patienceMilliseconds` for the file to be the program's alone among the runs that
// write it: an exclusive lock, released when the file is closed. 70 when another run keeps it
// longer. Where the host's file system has no locks, the file is written without one.
std::int16_t LockForWriting(Handle handle, int patienceMilliseconds);
// Cuts the file to `length` bytes. An empty file is left as it is.
std::int16_t Cut(Handle handle, std::int64_t length);
std::int16_t Close(Handle handle);
// `got` is 0 at the end of the file.
std::int16_t Read(Handle handle, char* buffer, std::size_t size, std::size_t& got);
// All bytes or a fault: a write the host takes only in part is a full disk (61); the bytes it
// took stay in the file.
std::int16_t Write(Handle handle, const char* bytes, std::size_t size);
std::int16_t Seek(Handle handle, std::int64_t position);
std::int16_t Size(Handle handle, std::int64_t& size);
// The files' turn between the run and the hand-over on a stop from outside, which Windows runs
// on a thread of its own: a lock there, nothing on Linux, where the signal handler interrupts the
// run's one thread and the order of the run's own writes is enough.
void HoldFilesForHandOver();
void ReleaseFilesForHandOver();
// Async-signal-safe: hands bytes to the file for the last time, ignoring failures.
void WriteFromSignal(Handle handle, const char* bytes, std::size_t size);

// Which file an open handle reads or writes.
std::int16_t Identify(Handle handle, FileIdentity& identity);
// Whether the run is the host's administrator's and the open file is not the administrator's
// own: another user owns it, or its group or anyone else may write it. `owner` then says whose
// it is. A file that may steer a run as root is one that only root can change. Windows keeps no
// such rule: never there.
std::int16_t ForeignToAdministrator(Handle handle, bool& foreign, FileOwner& owner);
// Whether the run is the host's administrator's and the open file has more than one name in
// the host's directories (a hard link), so that a name somebody else made could reach a file of
// root's. Windows keeps no such rule: never there.
std::int16_t LinkedHardUnderAdministrator(Handle handle, bool& linked);
// Removes the file a DOS name names, when the name itself, looked at without following a link
// just before, is the regular file `measured`: a name that is a symbolic link, or another file
// by now, stays as it is, and that is no fault. 53 when there is no such file, 76 for a missing
// directory, 75 for a directory or anything else that is not a regular file, and for a file
// with the read-only attribute; the administrator's walk refuses links as Open's does. Gives
// the name's host path in `hostPath` as Open does.
std::int16_t Remove(std::string_view dosName, const FileIdentity& measured, std::string& hostPath);

}  // namespace wendrop::host
