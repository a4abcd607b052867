#pragma once

// Fixtures shared by the tests: a fresh temporary directory per test, exact file bytes, the
// fault number of a failing call, and a way to run the built program.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_identity.h"
#include "platform/clock.h"

namespace wendrop {

// Makes a fresh temporary directory, enters it, and removes it afterwards. Clears every
// WENDROP_DRIVE_ variable, closes all numbered files and forgets those kept from cutting,
// resets the screen model and unpins the clock before and after each test.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The temporary directory's absolute path.
  const std::string& Root() const { return root_; }

 private:
  std::string previousDirectory_;
  std::string root_;
};

// Writes exact bytes to a path relative to the current directory, creating directories.
void WriteHostFile(const std::string& path, const std::string& bytes);
// The whole file's bytes; fails the test when it cannot be read.
std::string ReadHostFile(const std::string& path);
bool HostFileExists(const std::string& path);
void MakeHostDirectory(const std::string& path);
// Gives the file the DOS read-only attribute in the host's form: Linux takes away every write
// permission bit, Windows sets the attribute itself.
void MakeReadOnly(const std::string& path);

// Which file a DOS name reaches, as a run measures it: opened under a number in Probe mode,
// looked at, closed. Unlike a Read open, that keeps the file from no later cut.
host::FileIdentity IdentityOfHostFile(const std::string& dosName);

// Runs `action` and gives the fault number it raised, or 0 when it raised none.
int FaultNumberOf(const std::function<void()>& action);

// What a run of a built program left.
struct ProgramRun {
  int exitStatus = -1;      // the exit code, or 128 plus the signal's number
  std::string output;       // standard output
  std::string error;        // standard error
  std::string notArranged;  // why RunProgramUnder could not make its conditions; "" when it did
  // The wall clock just before the program started and just after it ended: every date and
  // time the program read lies between the two.
  platform::ClockReading clockBefore;
  platform::ClockReading clockAfter;
};

// Runs a program in the current directory, standard input from the null device, standard
// output and standard error captured apart. Linux only: `environment` entries ("NAME=value")
// are added to the current environment, and a `fileSizeLimit` above 0 caps the size of every
// file the program writes, with the limit's signal at its default course, so that the program
// itself must make it a full disk; a program that has not ended after kProgramTimeLimitSeconds
// is killed with everything it started, and the test fails. On Windows the command line is the
// quoted program name and the arguments, each after one blank and unquoted, so a test chooses
// every byte of the tail.
inline constexpr int kProgramTimeLimitSeconds = 30;
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {}, long fileSizeLimit = 0);

// The host as a program is to meet it: limits of the process and a read-only mount. Linux only.
struct HostConditions {
  long fileSizeLimit = 0;      // bytes in any file it writes, as RunProgram's; 0: no limit
  long openFileLimit = 0;      // descriptors it may hold, its standard three included; 0: no limit
  long addressSpaceLimit = 0;  // bytes of address space, as memory running out; 0: no limit
  // A directory (relative to the current one) that the program sees mounted read-only, in a
  // mount namespace of its own (a user namespace too when the test is not run as root).
  std::string readOnlyDirectory;
};
// When the conditions cannot be made on this host (no mount namespace, say), the program does
// not run and the run's `notArranged` says why.
ProgramRun RunProgramUnder(const HostConditions& conditions, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment = {});

// The same, and once the program holds `heldFile` open (a path relative to the current
// directory) and a moment has passed, it is sent `signalNumber`. Linux only.
ProgramRun RunProgramUntilSignal(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment,
                                 const std::string& heldFile, int signalNumber);

// The same with each standard stream of `closedStreams` (0, 1 or 2) closed as the program
// starts; nothing is captured of a closed standard output. With a `heldFile`, the program is
// sent `signalNumber` as RunProgramUntilSignal does. Linux only.
ProgramRun RunProgramWithStreamsClosed(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment,
                                       const std::vector<int>& closedStreams,
                                       const std::string& heldFile = "", int signalNumber = 0);

// The same with standard output on a pseudo-terminal of 80 by 25 cells, in raw mode, so that
// the program draws its screen live; given a `heldFile`, sent `signalNumber` as
// RunProgramUntilSignal does. Linux only.
ProgramRun RunProgramOnTerminal(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment = {},
                                const std::string& heldFile = "", int signalNumber = 0);

// The example stamps that expected bulletins and error logs carry in place of the run's date
// and time.
inline constexpr char kExampleDate[] = "03-07-1996";
inline constexpr char kExampleTime[] = "08:15:02";

// `actual` with each date or time text that stands where `expected` holds kExampleDate or
// kExampleTime put back to that stamp, when it is a date or time the run's clock showed while
// it ran (a time as the program rounds it). Any other text stays, so comparing the result with
// `expected` shows it: the stamps are checked to the byte without pinning the program's clock.
std::string WithExampleStamps(std::string actual, std::string_view expected, const ProgramRun& run);

}  // namespace wendrop
