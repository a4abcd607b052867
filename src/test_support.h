#pragma once

// Fixtures shared by the tests: a fresh temporary directory per test, exact file bytes, the
// fault number of a failing call, and a way to run the built program.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/file_identity.h"
#include "host/files.h"

namespace wendrop {

// The host's part of TempDirTest. MakeFreshTempDirectory makes a new, empty directory under the
// host's temporary directory and gives its absolute path, or an empty text when that fails;
// ClearDriveVariables unsets every WENDROP_DRIVE_ variable (Windows has none); MakeTreeWritable
// gives every file and directory under `root` its write permission back, so that it can be
// removed.
std::string MakeFreshTempDirectory();
void ClearDriveVariables();
void MakeTreeWritable(const std::string& root);

// Makes a fresh temporary directory, enters it, and removes it afterwards. Clears every
// WENDROP_DRIVE_ variable, closes all numbered files and forgets those kept from cutting,
// resets the screen model and unpins the clock before and after each test.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The temporary directory's absolute path.
  const std::string& Root() const { return root_; }

  // Empties the temporary directory and enters it again, its permissions and the program's
  // state as a new test finds them, so that each case of a table starts from nothing.
  void EmptyTempDirectory();

 private:
  std::string previousDirectory_;
  std::string root_;
};

// Writes exact bytes to a path relative to the current directory, creating directories.
void WriteHostFile(const std::string& path, const std::string& bytes);
// The whole file's bytes; fails the test when it cannot be read.
std::string ReadHostFile(const std::string& path);
bool HostFileExists(const std::string& path);
// Every name under `path` with its bytes, to show that nothing there changed.
std::string TreeListing(const std::string& path);
void MakeHostDirectory(const std::string& path);
// Gives the file the DOS read-only attribute in the host's form: Linux takes away every write
// permission bit, Windows sets the attribute itself.
void MakeReadOnly(const std::string& path);

// Which file a DOS name reaches, as a run measures it: opened under a number in Probe mode,
// looked at, closed. Unlike a Read open, that keeps the file from no later cut.
host::FileIdentity IdentityOfHostFile(const std::string& dosName);

// Runs `action` and gives the fault number it raised, or 0 when it raised none.
int FaultNumberOf(const std::function<void()>& action);

// Code page 437 bytes as a terminal shows them: each byte's glyph in UTF-8, as the plain screen
// and the viewer draw it, for the texts a test expects.
std::string Utf8(std::string_view cp437);

// What a run of a built program left.
struct ProgramRun {
  int exitStatus = -1;      // the exit code, or 128 plus the signal's number
  int endingSignal = 0;     // the signal that ended it, 0 when it exited
  std::string output;       // standard output
  std::string error;        // standard error
  std::string notArranged;  // why its conditions could not be made; "" when they were
  // With streams closed and a signal: what each closed stream's number led to as the signal was
  // sent, such as "/dev/null", in the order they were given.
  std::vector<std::string> closedStreamsAtSignal;
  // The wall clock just before the program started and just after it ended: every date and
  // time the program read lies between the two.
  host::ClockReading clockBefore;
  host::ClockReading clockAfter;
};

// What a program meets as it starts and what befalls it while it runs. The defaults are a plain
// run: the test's environment, standard input from the null device, standard output and
// standard error each on a pipe of its own, no limits. Every other value is for Linux only.
struct ProgramConditions {
  // Added to the test's own environment, "NAME=value" each in place of a variable of its name.
  std::vector<std::string> environment{};

  // An open file it reads as its standard input, from where the file stands; -1: the null
  // device.
  host::Handle input = -1;
  // Standard output, standard error or both on a pseudo-terminal of 80 by 25 cells, in raw
  // mode, as on a sysop's terminal, both sharing the one terminal. What comes out there is the
  // run's `output` when standard output is there, else its `error`.
  bool outputOnTerminal = false;
  bool errorOnTerminal = false;
  // Its standard streams (0, 1 or 2) closed as it starts; nothing is captured of a closed
  // standard output.
  std::vector<int> closedStreams{};

  // Bytes in any file it writes, the limit's signal at its default course, so that the program
  // itself must make it a full disk; 0: no limit.
  long fileSizeLimit = 0;
  long openFileLimit = 0;      // descriptors it may hold, its standard three included; 0: none
  long addressSpaceLimit = 0;  // bytes of address space, as memory running out; 0: no limit
  // Processes and threads its account may have at once, its own among them, as the host counts
  // them for every account but root's; 0: no limit.
  long processLimit = 0;
  // The processors it may run on: the first that many of the test's own; 0: all of them.
  int processors = 0;
  // A directory (relative to the current one) that the program sees mounted read-only, in a
  // mount namespace of its own (a user namespace too when the test is not run as root).
  std::string readOnlyDirectory{};
  bool asBoardAccount = false;  // runs as kBoardAccount, when the test runs as root

  // A signal already sent as it starts: blocked and sent just before the program is started,
  // so that it is pending from its first instruction on; 0: none.
  int pendingSignal = 0;
  // A signal sent while it runs: once it holds `signalFile` open (a path relative to the
  // current directory) and a moment has passed, or, with a `signalAtSize` above 0, as soon as
  // that file holds that many bytes or more, for a run stopped while it writes a large file.
  int signalNumber = 0;
  std::string signalFile{};
  std::uintmax_t signalAtSize = 0;
  // Called with the run so far (what came out on each stream) about every 10 milliseconds until
  // the program ends.
  std::function<void(const ProgramRun&)> watch{};
};

// Runs a program in the current directory under `conditions`. A program that has not ended
// after kProgramTimeLimitSeconds is killed with everything it started, and the test fails. When
// the conditions cannot be made on this host (no mount namespace, say), the program does not
// run and the run's `notArranged` says why. On Windows the command line is the quoted program
// name and the arguments, each after one blank and unquoted, so a test chooses every byte of
// the tail.
inline constexpr int kProgramTimeLimitSeconds = 30;
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramConditions& conditions = {});

// While it lives, the reads through the open file `handle` give `bytes` and are then refused,
// as by a disk that cannot read past them (an I/O error): the process's own memory is read in
// place of the file, up to a page that has nothing to give. Linux only.
struct RefusingReads {
  RefusingReads(host::Handle handle, const std::string& bytes);
  ~RefusingReads();
  RefusingReads(const RefusingReads&) = delete;
  RefusingReads& operator=(const RefusingReads&) = delete;

  char* mapping = nullptr;
  std::size_t size = 0;
};

// While it lives, the reads through the open file `handle` come from a pipe that Feed fills
// and End closes: a read waits until bytes come, as a read of a slow disk does. Linux only.
struct FedReads {
  explicit FedReads(host::Handle handle);
  ~FedReads();
  FedReads(const FedReads&) = delete;
  FedReads& operator=(const FedReads&) = delete;
  void Feed(const std::string& bytes);
  void End();

  int writeEnd = -1;
};

// Each thread of the test's process and the signals it blocks. Linux only.
struct ThreadSignals {
  long id = 0;
  bool first = false;         // the process's first thread
  std::uint64_t blocked = 0;  // bit n - 1 for signal n
};
std::vector<ThreadSignals> ThreadsOfThisProcess();

// Where the standard output of a child of the test binary goes (RunInChild).
enum class ChildOutput {
  Pipe,        // captured
  ClosedPipe,  // a pipe whose reader went away before the child started
  Terminal,    // a pseudo-terminal of `rows` by `columns` cells, in raw mode, captured
};

// What a child of the test binary runs under. Linux only.
struct ChildConditions {
  ChildOutput output = ChildOutput::Pipe;
  unsigned short rows = 25;
  unsigned short columns = 80;
  // Standard error on the terminal too, as on a sysop's, with ChildOutput::Terminal; else it is
  // captured apart.
  bool errorOnTerminal = false;
  // The child's own variables: "NAME=value" sets one, "NAME" alone unsets it.
  std::vector<std::string> environment{};
  bool asBoardAccount = false;  // runs as kBoardAccount, when the test runs as root
  long fileSizeLimit = 0;       // bytes in any file it writes, a write past them failing; 0: none
  bool withoutCore = false;     // a signal that leaves a core leaves none
  int creationMask = -1;        // the child's umask, such as 0; -1 keeps the test's
  // Directories (relative to the current one) that the child sees each on an empty file system
  // of its own, in a mount namespace of its own (a user namespace too when the test is not run
  // as root). When that cannot be made, `body` does not run and the run's `notArranged` says why.
  std::vector<std::string> freshFileSystems{};
};

// Runs `body` in a child process of the test binary under `conditions`, standard input from
// the null device, standard output as the conditions say and standard error captured; what
// `body` gives is the child's exit code. A child that has not ended after
// kProgramTimeLimitSeconds is killed, and the test fails. Linux only.
ProgramRun RunInChild(const std::function<int()>& body, const ChildConditions& conditions = {});

// The account that owns a board's tree when root runs the program on it.
inline constexpr int kBoardAccount = 65534;
// Whether the test runs as the host's administrator, root. Linux only.
bool RunsAsAdministrator();
// Gives `path` to `account`, a link itself rather than what it names, and for a directory
// everything under it. Linux only, and for root alone.
void GiveToAccount(const std::string& path, int account);
// Whose the file at `path` is and its permission bits, as the line on standard error names
// them: "root, mode 0644", the owner "uid N" where the host has no name for it. Linux only.
std::string OwnerAndModeOf(const std::string& path);
// Sets the permission bits of `path`, as chmod does. Linux only.
void SetPermissions(const std::string& path, unsigned mode);
// A FIFO, and a socket that nothing listens on, at `path`. Linux only.
void MakeFifo(const std::string& path);
void MakeSocket(const std::string& path);
// Sets or unsets a variable of the test's own environment; TempDirTest clears the
// WENDROP_DRIVE_ ones after each test.
void SetVariable(const std::string& name, const std::string& value);
void UnsetVariable(const std::string& name);
// The host's own words for a file that is not there, as its tools print them.
std::string MissingFileReason();

// An exclusive lock on the file at `path`, as another run of the program holds it, kept until
// the holder goes. Linux only.
struct HeldLock {
  explicit HeldLock(const std::string& path);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  int descriptor = -1;
};

// Windows only: the file at `path` held open for reading and writing by another program that
// shares it for reading alone (`sharesReading`) or not at all, as a node's host holds the
// bulletin it shows or the callers log it writes. The holder lets go after
// `closesAfterMilliseconds`, or, when that is 0, only as it goes.
struct HeldOpen {
  HeldOpen(const std::string& path, bool sharesReading, int closesAfterMilliseconds = 0);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

  std::intptr_t handle = -1;
  std::thread closer;
};
// Windows only: the host's own words for a file that another program holds open unshared.
std::string HeldFileReason();

// Windows only: gives a file the hidden or the system attribute.
void MakeHidden(const std::string& path);
void MakeSystemFile(const std::string& path);

// Windows only: runs `body` with standard output on a pipe, or, when `readerGone`, on a pipe
// whose reader went away first, and gives what came out.
std::string RunWithOutputOnPipe(const std::function<void()>& body, bool readerGone);

// Windows only: what a console shows, its window's 80 by 25 cells from the top left corner.
struct ConsoleCell {
  char32_t character = 0;
  unsigned short attributes = 0;
};
struct ConsoleState {
  ConsoleCell cells[25][80];
  int cursorRow = 0;  // from the window's top row, 0 for it
  int cursorColumn = 0;
  bool cursorVisible = false;
  unsigned short attributes = 0;  // what the console writes in next
};
// Runs `body` with standard output on the console and gives the console as it was before and
// as `body` left it; false, with nothing run, when the process has no console.
bool RunWithOutputOnConsole(const std::function<void()>& body, ConsoleState& before,
                            ConsoleState& after);

// The example stamps that expected bulletins and error logs carry in place of the run's date
// and time.
inline constexpr char kExampleDate[] = "03-07-1996";
inline constexpr char kExampleTime[] = "08:15:02";

// `actual` with each date or time text that stands where `expected` holds kExampleDate or
// kExampleTime put back to that stamp, when it is a date or time the run's clock showed while
// it ran (a time as the program rounds it). Any other text stays, so comparing the result with
// `expected` shows it: the stamps are checked to the byte without pinning the program's clock.
std::string WithExampleStamps(std::string actual, std::string_view expected, const ProgramRun& run);

// Copies the example board, examples/c and examples/wendrop.cfg of the source tree, into the
// current directory, where the end-to-end runs start from it.
void CopyExampleBoard();

}  // namespace wendrop
