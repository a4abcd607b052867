#include "test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fault.h"
#include "host/names.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/text_file.h"

namespace wendrop {

namespace {

void ResetProgramState() {
  platform::CloseAllFiles();
  platform::ForgetFilesKeptFromCutting();
  host::ForgetWalkedDirectories();
  platform::ResetConsole();
  platform::UnpinClock();
  ClearDriveVariables();
}

}  // namespace

void TempDirTest::SetUp() {
  // Must be read before the change of directory below, as TearDown returns to it.
  previousDirectory_ = std::filesystem::current_path().string();
  root_ = MakeFreshTempDirectory();
  ASSERT_FALSE(root_.empty()) << "cannot make a temporary directory";
  std::filesystem::current_path(root_);
  ResetProgramState();
}

void TempDirTest::EmptyTempDirectory() {
  ResetProgramState();
  std::filesystem::current_path(root_);
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
  MakeTreeWritable(root_);
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    std::filesystem::remove_all(entry.path());
  }
}

void TempDirTest::TearDown() {
  ResetProgramState();
  // Leave the directory before deleting it: Windows refuses to remove a process's current
  // directory, or a file still open, which is why the reset comes first.
  std::filesystem::current_path(previousDirectory_);
  // Give write bits back first, so read-only fixtures can be removed.
  MakeTreeWritable(root_);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

namespace {

// Neither group nor others may write a file a test makes, whatever the umask it runs under: a
// run as root reads only such a setup file.
void KeepWritesToOwner(const std::filesystem::path& file) {
  std::filesystem::permissions(
      file, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
}

}  // namespace

void WriteHostFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path target(path);
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path());
  }
  const bool created = !std::filesystem::exists(target);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
  out.close();
  if (created) {
    KeepWritesToOwner(target);
  }
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
  // returns a value.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string TreeListing(const std::string& path) {
  std::string listing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    listing += entry.path().string() + "\n";
    if (entry.is_regular_file()) {
      listing += ReadHostFile(entry.path().string()) + "\n";
    }
  }
  return listing;
}

bool HostFileExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link counts as existing; a failed query
  // gives false.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

host::FileIdentity IdentityOfHostFile(const std::string& dosName) {
  const platform::TextFile file = platform::OpenFile(dosName, platform::FileMode::Probe);
  const host::FileIdentity identity = platform::IdentityOfFile(file);
  platform::CloseFile(file);
  return identity;
}

void MakeHostDirectory(const std::string& path) {
  std::filesystem::create_directories(path);
}

namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;

// The second of the day that the program's time text shows for a reading: rounded from 50
// hundredths up, and running past midnight rather than wrapping.
int ShownSecondOf(const platform::ClockReading& reading) {
  return reading.hour * 3600 + reading.minute * 60 + reading.second +
         (reading.hundredths >= 50 ? 1 : 0);
}

bool IsDateOfRun(std::string_view text, const ProgramRun& run) {
  return text == platform::DateTextOf(run.clockBefore) ||
         text == platform::DateTextOf(run.clockAfter);
}

// Tries every second from the first reading to the last, both included. A run from 23:59:58 to
// 00:00:01 gives 86398 and 1; the changed date lifts the latter to 86401, so 23:59:58, 23:59:59,
// 00:00:00 and 00:00:01 all match.
bool IsTimeOfRun(std::string_view text, const ProgramRun& run) {
  const int first = ShownSecondOf(run.clockBefore);
  int last = ShownSecondOf(run.clockAfter);
  if (platform::DateTextOf(run.clockAfter) != platform::DateTextOf(run.clockBefore)) {
    last += kSecondsPerDay;
  }
  for (int second = first; second <= last && second - first <= kSecondsPerDay; ++second) {
    // A reading of 23:59:59.50 rounds to 86400, which becomes 0 here and is shown as 00:00:00.
    const int ofDay = second % kSecondsPerDay;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d:%02d:%02d", ofDay / 3600, ofDay / 60 % 60, ofDay % 60);
    if (text == shown) {
      return true;
    }
  }
  return false;
}

// Puts `stamp` back wherever `expected` holds it and `actual` holds a date or time of the run.
void PutStampBack(std::string& actual, std::string_view expected, std::string_view stamp,
                  const ProgramRun& run) {
  const bool isDate = stamp == kExampleDate;
  for (auto at = expected.find(stamp); at != std::string_view::npos;
       at = expected.find(stamp, at + stamp.size())) {
    // Later stamps lie further on still, so none of them could fit either.
    if (at + stamp.size() > actual.size()) {
      return;
    }
    const std::string_view text = std::string_view(actual).substr(at, stamp.size());
    if (isDate ? IsDateOfRun(text, run) : IsTimeOfRun(text, run)) {
      // The replacement has the length of the text it replaces, so offsets in `actual` stay in
      // step with those in `expected`.
      actual.replace(at, stamp.size(), stamp);
    }
  }
}

}  // namespace

std::string WithExampleStamps(std::string actual, std::string_view expected,
                              const ProgramRun& run) {
  PutStampBack(actual, expected, kExampleDate, run);
  PutStampBack(actual, expected, kExampleTime, run);
  return actual;
}

std::string Utf8(std::string_view cp437) {
  std::string utf8;
  for (const char byte : cp437) {
    utf8 += platform::Cp437Glyph(static_cast<unsigned char>(byte));
  }
  return utf8;
}

int FaultNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeFault& fault) {
    return fault.faultNumber;
  }
  return 0;
}

void CopyExampleBoard() {
  const std::filesystem::path examples = std::filesystem::path(WENDROP_SOURCE_DIR) / "examples";
  std::filesystem::copy(examples / "c", "c", std::filesystem::copy_options::recursive);
  std::filesystem::copy(examples / "wendrop.cfg", "wendrop.cfg");
  KeepWritesToOwner("wendrop.cfg");
}

}  // namespace wendrop
