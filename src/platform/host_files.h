#pragma once

// The host's file calls, as the numbered text files need them. One implementation per host
// (host_files_posix.cc, host_files_windows.cc); everything above them is the same everywhere.
// Each call gives 0 on success or the fault number of the host's refusal, so that the caller
// names the place in the fault it raises.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wendrop::platform {

using HostHandle = std::intptr_t;

enum class HostAccess { ReadOnly, WriteOnly, ReadWrite };
enum class HostCreate {
  No,        // the file must exist
  IfAbsent,  // created, empty, when absent
  Truncate,  // created when absent, cut to 0 bytes when present
};

// The host path of a DOS name (drive mapping and case folding where the host needs them).
// Raises fault 68 for a drive the host cannot reach.
std::string HostPathOf(std::string_view dosName);

// Refuses a directory (75) and writing to a file with the read-only attribute (75); a missing
// file is 53, a missing directory on the way 76.
std::int16_t HostOpen(const std::string& hostPath, HostAccess access, HostCreate create,
                      HostHandle& handle);
std::int16_t HostClose(HostHandle handle);
// `got` is 0 at the end of the file.
std::int16_t HostRead(HostHandle handle, char* buffer, std::size_t size, std::size_t& got);
// All bytes or a fault: a write the host takes only in part is a full disk (61); the bytes it
// took stay in the file.
std::int16_t HostWrite(HostHandle handle, const char* bytes, std::size_t size);
std::int16_t HostSeek(HostHandle handle, std::int64_t position);
std::int16_t HostSize(HostHandle handle, std::int64_t& size);
// Async-signal-safe: hands bytes to the file for the last time, ignoring failures.
void HostWriteFromSignal(HostHandle handle, const char* bytes, std::size_t size);

struct HostEntry {
  std::string path;
  bool isNormalFile = false;  // a regular file, not a directory or device
  bool isReadOnly = false;
};

// The entry at a host path; 53 or 76 when there is none.
std::int16_t HostLookUp(const std::string& hostPath, HostEntry& entry);
// The names in a directory, without "." and "..", in byte order; 76 for a missing directory.
std::int16_t HostListDirectory(const std::string& hostDirectory, std::vector<std::string>& names);
// The path of `name` inside a host directory.
std::string HostJoin(const std::string& hostDirectory, const std::string& name);
std::int16_t HostRemove(const std::string& hostPath);

}  // namespace wendrop::platform
