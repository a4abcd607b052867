#include "test_support.h"

#include <windows.h>

#include <filesystem>
#include <thread>

#include "host/clock.h"
#include "host/errors.h"

namespace wendrop {

namespace {

// The security attributes make the handle inheritable, so a child can use it; a read from NUL
// reports the end at once, so the child never waits for input.
HANDLE InheritableNullInput() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string MakeFreshTempDirectory() {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  const std::string start = "wendrop-test-" + std::to_string(GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::filesystem::path candidate = temp / (start + std::to_string(attempt));
    std::error_code error;
    // True only when this call made the directory, so a name left by an earlier run is passed
    // over: if the one ending in 0 exists, 1 is tried next. After 1000 attempts the result is
    // empty.
    if (std::filesystem::create_directory(candidate, error)) {
      return candidate.string();
    }
  }
  return "";
}

void ClearDriveVariables() {}

// Windows refuses to delete a file marked read-only, so the mark is cleared on what lies below
// `root`, leaving the other attributes as they were. `root` itself is not visited.
void MakeTreeWritable(const std::string& root) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
    const std::string path = entry.path().string();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
  }
}

void MakeReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << path;
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) << path;
}

// Replaces the file's attributes with this one, where MakeReadOnly adds to those already there.
void MakeHidden(const std::string& path) {
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN)) << path;
}

void MakeSystemFile(const std::string& path) {
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_SYSTEM)) << path;
}

void SetVariable(const std::string& name, const std::string& value) {
  SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void UnsetVariable(const std::string& name) {
  // A null value deletes the variable, which differs from setting it to an empty string.
  SetEnvironmentVariableA(name.c_str(), nullptr);
}

std::string MissingFileReason() {
  return host::ErrorText(ERROR_FILE_NOT_FOUND);
}

std::string HeldFileReason() {
  return host::ErrorText(ERROR_SHARING_VIOLATION);
}

HeldOpen::HeldOpen(const std::string& path, bool sharesReading, int closesAfterMilliseconds) {
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharesReading ? FILE_SHARE_READ : 0,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, file) << path << ": error " << GetLastError();
  handle = reinterpret_cast<std::intptr_t>(file);
  if (file != INVALID_HANDLE_VALUE && closesAfterMilliseconds > 0) {
    closer = std::thread([file, closesAfterMilliseconds] {
      Sleep(static_cast<DWORD>(closesAfterMilliseconds));
      CloseHandle(file);
    });
  }
}

HeldOpen::~HeldOpen() {
  if (closer.joinable()) {
    closer.join();
  } else if (reinterpret_cast<HANDLE>(handle) != INVALID_HANDLE_VALUE) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
  }
}

namespace {

// A pipe whose write end the child inherits; false, with the test failed, when there is none.
bool MakeChildPipe(HANDLE& readEnd, HANDLE& writeEnd) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe: error " << GetLastError();
    return false;
  }
  // CreatePipe made both ends inheritable; the read end is taken back, so that only this process
  // holds it.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// Everything that comes out of the pipe until its write end is closed.
std::string ReadToEnd(HANDLE readEnd) {
  std::string text;
  char buffer[4096];
  // Once the last write end is closed and the pipe is empty, ReadFile fails, which ends the loop.
  for (DWORD got = 0; ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0;) {
    text.append(buffer, got);
  }
  CloseHandle(readEnd);
  return text;
}

}  // namespace

namespace {

// Whether `conditions` ask for anything but a plain run, which only the Linux tests may.
bool AsksForMoreThanAPlainRun(const ProgramConditions& conditions) {
  return !conditions.environment.empty() || conditions.input != -1 || conditions.outputOnTerminal ||
         conditions.errorOnTerminal || !conditions.closedStreams.empty() ||
         conditions.fileSizeLimit != 0 || conditions.openFileLimit != 0 ||
         conditions.addressSpaceLimit != 0 || conditions.processLimit != 0 ||
         conditions.processors != 0 || !conditions.readOnlyDirectory.empty() ||
         conditions.asBoardAccount || conditions.pendingSignal != 0 ||
         conditions.signalNumber != 0 || !conditions.signalFile.empty() ||
         conditions.signalAtSize != 0 || static_cast<bool>(conditions.watch);
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramConditions& conditions) {
  ProgramRun run;
  if (AsksForMoreThanAPlainRun(conditions)) {
    ADD_FAILURE() << "conditions other than a plain run's are for the Linux tests";
    return run;
  }
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  HANDLE errorReadEnd = nullptr;
  HANDLE errorWriteEnd = nullptr;
  if (!MakeChildPipe(readEnd, writeEnd)) {
    return run;
  }
  if (!MakeChildPipe(errorReadEnd, errorWriteEnd)) {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return run;
  }
  const HANDLE nullInput = InheritableNullInput();

  std::string commandLine = "\"" + program + "\"";
  for (const auto& argument : arguments) {
    commandLine += " " + argument;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullInput;
  startup.hStdOutput = writeEnd;
  startup.hStdError = errorWriteEnd;
  PROCESS_INFORMATION process{};
  run.clockBefore = host::ReadWallClock();
  // Wine, with many tests starting programs at once, now and then refuses a start with its
  // internal error; a moment later the same start goes through.
  bool started = false;
  DWORD startError = 0;
  for (int attempt = 1; attempt <= 5; ++attempt) {
    started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &process);
    startError = started ? 0 : GetLastError();
    if (started || startError != ERROR_INTERNAL_ERROR) {
      break;
    }
    Sleep(100);
    run.clockBefore = host::ReadWallClock();
  }
  CloseHandle(writeEnd);
  CloseHandle(errorWriteEnd);
  CloseHandle(nullInput);
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << ": error " << startError;
    CloseHandle(readEnd);
    CloseHandle(errorReadEnd);
    return run;
  }
  // Standard error is read beside standard output, so that neither pipe can fill and hold the
  // program up.
  std::thread errorReader([&] { run.error = ReadToEnd(errorReadEnd); });
  run.output = ReadToEnd(readEnd);
  errorReader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  run.clockAfter = host::ReadWallClock();
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  run.exitStatus = static_cast<int>(exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

namespace {

// Runs `body` with standard output on `output`.
void RunWithOutputOn(HANDLE output, const std::function<void()>& body) {
  const HANDLE earlier = GetStdHandle(STD_OUTPUT_HANDLE);
  // Code that calls GetStdHandle during `body` follows the swap; a handle fetched earlier does
  // not.
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  body();
  SetStdHandle(STD_OUTPUT_HANDLE, earlier);
}

// The window's cells from `origin`, the cursor counted from there, and what the console writes
// in next.
void ReadConsoleState(HANDLE console, COORD origin, ConsoleState& state) {
  // Static, so 2000 cells stay off the stack; each call overwrites them. The area's bounds are
  // inclusive, so +79 and +24 span 80 columns and 25 rows.
  static CHAR_INFO shown[25][80];
  SMALL_RECT area{origin.X, origin.Y, static_cast<SHORT>(origin.X + 79),
                  static_cast<SHORT>(origin.Y + 24)};
  EXPECT_TRUE(ReadConsoleOutputW(console, &shown[0][0], COORD{80, 25}, COORD{0, 0}, &area));
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      state.cells[row][column] = {static_cast<char32_t>(shown[row][column].Char.UnicodeChar),
                                  shown[row][column].Attributes};
    }
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleScreenBufferInfo(console, &info);
  GetConsoleCursorInfo(console, &cursor);
  // Counted from 0: a cursor on buffer row 105 with the window's top at 100 gives row 5.
  state.cursorRow = info.dwCursorPosition.Y - origin.Y;
  state.cursorColumn = info.dwCursorPosition.X - origin.X;
  state.cursorVisible = cursor.bVisible != FALSE;
  state.attributes = info.wAttributes;
}

}  // namespace

// The pipe holds all that comes out, so it is read once `body` is over.
std::string RunWithOutputOnPipe(const std::function<void()>& body, bool readerGone) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // Nothing reads while `body` runs, so the buffer of 1 << 16, or 65536 bytes, has to take all the
  // output; a write that found it full would block.
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16)) {
    ADD_FAILURE() << "CreatePipe: error " << GetLastError();
    return "";
  }
  if (readerGone) {
    // With the only read end closed before `body` starts, its writes to the pipe fail.
    CloseHandle(readEnd);
  }
  RunWithOutputOn(writeEnd, body);
  // Must come before ReadToEnd, which otherwise would never see the pipe's end.
  CloseHandle(writeEnd);
  return readerGone ? "" : ReadToEnd(readEnd);
}

bool RunWithOutputOnConsole(const std::function<void()>& body, ConsoleState& before,
                            ConsoleState& after) {
  // CONOUT$ names the console's active screen buffer even when standard output is redirected; read
  // access is needed to read the cells back.
  const HANDLE console =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode) ||
      !GetConsoleScreenBufferInfo(console, &info) || !GetConsoleCursorInfo(console, &cursor)) {
    if (console != INVALID_HANDLE_VALUE) {
      CloseHandle(console);
    }
    // No usable console: `body` has not run, both states are untouched and no test failure is
    // recorded, so the caller decides what that means.
    return false;
  }
  // Taken once and used for both readings, so they cover the same buffer cells even if `body`
  // scrolls the window.
  const COORD origin{info.srWindow.Left, info.srWindow.Top};
  ReadConsoleState(console, origin, before);
  RunWithOutputOn(console, body);
  ReadConsoleState(console, origin, after);
  CloseHandle(console);
  return true;
}

}  // namespace wendrop
