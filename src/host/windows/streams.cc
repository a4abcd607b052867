#include "host/streams.h"

#include <windows.h>

#include "host/errors.h"

namespace wendrop::host {

namespace {

// All of `bytes` to the standard stream, or as much as it takes: false, with the system's error
// code in `error`, when it refused the rest.
bool WriteAll(DWORD stream, std::string_view bytes, DWORD& error) {
  const HANDLE handle = GetStdHandle(stream);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      error = GetLastError();
      return false;
    }
    if (written == 0) {
      error = ERROR_WRITE_FAULT;
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

std::string WriteAllOrReason(DWORD stream, std::string_view bytes) {
  DWORD error = 0;
  return WriteAll(stream, bytes, error) ? "" : ErrorText(static_cast<int>(error));
}

}  // namespace

// Windows gives a file that the program opens a handle of its own, never the place of a
// standard stream, and the C runtime keeps the numbers 0 to 2 for the streams even when they
// are missing: nothing to do.
void OpenClosedStandardStreams() {}

bool StartedWithout(StandardStream) {
  return false;
}

// A write to a pipe whose reader went away fails; nothing ends the program.
void IgnoreBrokenPipes() {}

std::string WriteToOutput(std::string_view bytes) {
  return WriteAllOrReason(STD_OUTPUT_HANDLE, bytes);
}

std::string WriteToError(std::string_view bytes) {
  return WriteAllOrReason(STD_ERROR_HANDLE, bytes);
}

void WriteToOutputFromSignal(std::string_view bytes) {
  DWORD ignored = 0;
  WriteAll(STD_OUTPUT_HANDLE, bytes, ignored);
}

void WriteToErrorFromSignal(std::string_view bytes) {
  DWORD ignored = 0;
  WriteAll(STD_ERROR_HANDLE, bytes, ignored);
}

}  // namespace wendrop::host
