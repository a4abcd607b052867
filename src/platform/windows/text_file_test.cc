// Windows takes DOS names natively: drive letters, backslashes and any case reach the file as
// they are, and the file attributes decide what is a normal file.

#include "platform/text_file.h"

#include <chrono>

#include "platform/text_file_table.h"
#include "test_support.h"

namespace wendrop::platform {

using TextFileTest = TempDirTest;

namespace {

// Another node's host holds a file the run opens: sharing it for reading alone while it shows
// the bulletin or appends to the error log, not at all while it writes its callers log.
struct HeldFileCase {
  const char* name;
  FileMode mode;
  bool sharesReading;
};
constexpr HeldFileCase kHeldFiles[] = {
    {"CALLERS.LOG", FileMode::Read, false},
    {"CALLERS.BBS", FileMode::Write, true},
    {"WENDROP.ERR", FileMode::Append, true},
};
constexpr char kHoldersText[] = "the holder's line\r\n";

}  // namespace

// The open waits until the holder lets go, as for another run's lock, and then works as ever.
TEST_F(TextFileTest, AFileAnotherProgramHoldsAMomentIsOpenedOnceItLetsGo) {
  SetLockPatience(10 * 1000);
  for (const auto& c : kHeldFiles) {
    SCOPED_TRACE(c.name);
    WriteHostFile(c.name, kHoldersText);
    {
      const auto started = std::chrono::steady_clock::now();
      const HeldOpen holder(c.name, c.sharesReading, 300);
      EXPECT_EQ(0, FaultNumberOf([&c] { OpenFileUnder(1, c.name, c.mode); }));
      EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    }
    if (c.mode == FileMode::Read) {
      EXPECT_EQ("the holder's line", ReadLine(TextFile{1}));
      CloseFile(TextFile{1});
      continue;
    }
    WriteText(TextFile{1}, "this run's line\r\n");
    CloseFile(TextFile{1});
    EXPECT_EQ(c.mode == FileMode::Append ? std::string(kHoldersText) + "this run's line\r\n"
                                         : std::string("this run's line\r\n"),
              ReadHostFile(c.name));
  }
  SetLockPatience(kLockPatienceMilliseconds);
}

// A holder that keeps the file past the wait is fault 70, named with the host's words, and the
// file stays as the holder has it, with nothing open under the number.
TEST_F(TextFileTest, AFileAnotherProgramHoldsTooLongIsFault70AndStaysAsItWas) {
  SetLockPatience(200);
  for (const auto& c : kHeldFiles) {
    SCOPED_TRACE(c.name);
    WriteHostFile(c.name, kHoldersText);
    {
      const HeldOpen holder(c.name, c.sharesReading);
      EXPECT_EQ(70, FaultNumberOf([&c] { OpenFileUnder(1, c.name, c.mode); }));
      const FileFaultReport report = LastFileFault();
      EXPECT_EQ(c.name, report.name);
      EXPECT_EQ(HeldFileReason(), report.reason);
    }
    EXPECT_EQ(52, FaultNumberOf([] { CloseFile(TextFile{1}); }));
    EXPECT_EQ(kHoldersText, ReadHostFile(c.name));
  }
  SetLockPatience(kLockPatienceMilliseconds);
}

TEST_F(TextFileTest, DriveLetterPathsInAnyCase) {
  WriteHostFile("host/bbs/mwork/callers.log", "line\r\n");
  ASSERT_EQ(':', Root()[1]);  // a drive letter starts the temporary directory's path
  const std::string directory = Root() + "\\HOST\\BBS\\MWORK\\";
  OpenFileUnder(1, directory + "CALLERS.LOG", FileMode::Read);
  EXPECT_EQ("line", ReadLine(TextFile{1}));
  CloseFile(TextFile{1});
  EXPECT_EQ(76,
            FaultNumberOf([&] { OpenFileUnder(1, directory + "GONE\\X.LOG", FileMode::Read); }));
  DeleteFile(directory + "callers.log", IdentityOfHostFile(directory + "callers.log"));
  EXPECT_FALSE(HostFileExists("host/bbs/mwork/callers.log"));
}

TEST_F(TextFileTest, OthersMayReadAndWriteAnOpenFile) {
  WriteHostFile("shared.txt", "first");
  OpenFileUnder(1, "shared.txt", FileMode::Append);
  EXPECT_EQ(0, FaultNumberOf([] { OpenFileUnder(2, "shared.txt", FileMode::Read); }));
  EXPECT_EQ(0, FaultNumberOf([] { OpenFileUnder(3, "shared.txt", FileMode::Probe); }));
  EXPECT_EQ("first", ReadLine(TextFile{2}));
  CloseAllFiles();
}

// Only a normal file is deleted, and only the one named: no pattern, no directory.
TEST_F(TextFileTest, HiddenAndSystemFilesAreNotDeleted) {
  WriteHostFile("d/hidden.txt", "");
  WriteHostFile("d/system.txt", "");
  WriteHostFile("d/normal.txt", "");
  MakeHidden("d\\hidden.txt");
  MakeSystemFile("d\\system.txt");
  EXPECT_EQ(
      75, FaultNumberOf([] { DeleteFile("d\\hidden.txt", IdentityOfHostFile("d\\hidden.txt")); }));
  EXPECT_EQ(
      75, FaultNumberOf([] { DeleteFile("d\\system.txt", IdentityOfHostFile("d\\system.txt")); }));
  EXPECT_EQ(64, FaultNumberOf([] { DeleteFile("d\\*.*", FileIdentity{}); }));
  EXPECT_EQ(75, FaultNumberOf([] { DeleteFile("d\\", FileIdentity{}); }));
  EXPECT_EQ(75, FaultNumberOf([] { DeleteFile("d", FileIdentity{}); }));
  EXPECT_TRUE(HostFileExists("d/hidden.txt"));
  EXPECT_TRUE(HostFileExists("d/system.txt"));
  EXPECT_TRUE(HostFileExists("d/normal.txt"));
  DeleteFile("d\\normal.txt", IdentityOfHostFile("d\\normal.txt"));
  EXPECT_FALSE(HostFileExists("d/normal.txt"));
}

}  // namespace wendrop::platform
