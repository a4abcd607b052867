#pragma once

// What the end-to-end runs share: the built program on a scratch copy of the example board, the
// texts its screen and error log open with, and the fixture that runs it and reads what it wrote.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "host/command_line.h"
#include "platform/text_file_table.h"
#include "test_support.h"

namespace wendrop::driver {

inline const std::string kHeading =
    "Wendrop - The Ostrel Callers Log Bulletin v1.02\r\n" + std::string(79, '-') +
    "\r\nDate          Time      Error Description\r\n" + std::string(79, '-') + "\r\n";
inline const std::string kEntryStart = std::string(kExampleDate) + "  " + kExampleTime + "    ";
// The program's own rule for a read-only file, in the line's words.
inline constexpr char kReadOnlyByRule[] = "a read-only file, which wendrop never writes or deletes";

// Why the file at `path`, without write permission bits, cannot be opened for writing: the host
// refuses anyone but root itself, and the line adds whose the file is ("{owned PATH}", see
// WithOwners); root is refused by the program's own rule.
inline std::string ReadOnlyReason(const std::string& path) {
  return !RunsAsAdministrator() ? "Permission denied{owned " + path + "}" : kReadOnlyByRule;
}

// `text` with each "{owned PATH}" what the line adds to the host's refusal of permission for
// the file at PATH, relative to the current directory: its owner and mode as it stands now.
inline std::string WithOwners(std::string text) {
  constexpr std::string_view kStart = "{owned ";
  for (auto at = text.find(kStart); at != std::string::npos; at = text.find(kStart, at)) {
    const std::size_t end = text.find('}', at);
    const std::string path = text.substr(at + kStart.size(), end - at - kStart.size());
    text.replace(at, end + 1 - at, "; the file is owned by " + OwnerAndModeOf(path));
  }
  return text;
}

inline constexpr char kBulletin[] = "c/ostrel/display/CALLERS.BBS";
inline constexpr char kCallersLog[] = "c/ostrel/mwork/callers.log";

inline std::string BannerRows() {
  return Utf8("\xc9" + std::string(78, '\xcd') + "\xbb") + "\n" + Utf8("\xba") +
         std::string(12, ' ') + "Wendrop - The Ostrel Callers Log Bulletin - v1.02" +
         std::string(17, ' ') + Utf8("\xba") + "\n" +
         Utf8("\xc8" + std::string(78, '\xcd') + "\xbc") + "\n\n";
}

inline std::string FaultScreen(const std::string& countField) {
  return BannerRows() + std::string(25, ' ') + "Processing Caller Log:" + countField + "\n\n\n" +
         "Wendrop has exited with an error.\n" +
         "Please check your setup or contact the author for help.\n";
}

// Gives the board's account everything under `path`, links too.
inline void GiveToBoardAccount(const std::string& path) {
  GiveToAccount(path, kBoardAccount);
}

class ProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    CopyExampleBoard();
  }

  // A fresh copy of the example board in the emptied temporary directory, for each case of a
  // table whose cases change the board.
  void FreshBoard() {
    EmptyTempDirectory();
    CopyExampleBoard();
  }

  // The built program run on the board with `setupFile`, or with `arguments`, under
  // `conditions`, drive C mapped to the board's c unless the conditions map it themselves.
  ProgramRun Run(const std::string& setupFile = "wendrop.cfg",
                 const ProgramConditions& conditions = {}) {
    return RunWith({setupFile}, conditions);
  }

  ProgramRun RunWith(const std::vector<std::string>& arguments, ProgramConditions conditions = {}) {
    const auto mapsDriveC = [](const std::string& entry) {
      return entry.starts_with("WENDROP_DRIVE_C=");
    };
    if (std::none_of(conditions.environment.begin(), conditions.environment.end(), mapsDriveC)) {
      conditions.environment.push_back("WENDROP_DRIVE_C=" + Root() + "/c");
    }
    run_ = RunProgram(WENDROP_BINARY, arguments, conditions);
    return run_;
  }

  // The program's run in a child of the test binary, as Run does it but with the wait for
  // another run's lock cut to a moment: the program itself waits a minute, longer than a test
  // may take. A run that is stuck all the same ends on an alarm.
  ProgramRun RunWithShortLockWait() {
    const auto runWithShortWait = [] {
      const char* const arguments[] = {"wendrop", "wendrop.cfg"};
      host::SetCommandLine(2, arguments);
      platform::SetLockPatience(200);
      return RunWendrop();
    };
    run_ = RunInChild(runWithShortWait, {.environment = {"WENDROP_DRIVE_C=" + Root() + "/c"}});
    return run_;
  }

  // `text` with each "{root}" the temporary directory's path.
  std::string AtRoot(std::string text) {
    for (auto at = text.find("{root}"); at != std::string::npos; at = text.find("{root}", at)) {
      text.replace(at, 6, Root());
    }
    return text;
  }

  // An expected line with its "{root}" and "{owned PATH}" (WithOwners) filled in.
  std::string ExpectedLine(const std::string& text) { return WithOwners(AtRoot(text)); }

  // A file the last run wrote, its date and time texts checked against the run's clock and
  // shown as the example stamps where `expected` has them.
  std::string ReadStamped(const std::string& path, std::string_view expected) {
    return WithExampleStamps(ReadHostFile(path), expected, run_);
  }

  // The one entry a fault leaves in a new error log.
  void ExpectFaultEntry(int faultNumber) {
    const std::string start =
        kHeading + kEntryStart + "Error " + std::to_string(faultNumber) + " at address ";
    const std::string log = ReadStamped("WENDROP.ERR", start);
    EXPECT_EQ(start, log.substr(0, start.size()));
    EXPECT_EQ(" \r\n", log.substr(log.size() - 3));
    EXPECT_EQ(log.size() - 2, log.find("\r\n", start.size()));  // one entry, one line
  }

  std::string ExampleBulletin() {
    return ReadHostFile(std::string(WENDROP_SOURCE_DIR) + "/src/driver/testdata/example.bbs");
  }

 private:
  ProgramRun run_;
};

}  // namespace wendrop::driver
