#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/text_file.h"
#include "test_support_host.h"

namespace wendrop {

namespace {

void ResetProgramState() {
  platform::CloseAllFiles();
  platform::ResetConsole();
  platform::UnpinClock();
  ClearDriveVariables();
}

}  // namespace

void TempDirTest::SetUp() {
  previousDirectory_ = std::filesystem::current_path().string();
  root_ = MakeFreshTempDirectory();
  ASSERT_FALSE(root_.empty()) << "cannot make a temporary directory";
  std::filesystem::current_path(root_);
  ResetProgramState();
}

void TempDirTest::TearDown() {
  ResetProgramState();
  std::filesystem::current_path(previousDirectory_);
  // Give write bits back first, so read-only fixtures can be removed.
  MakeTreeWritable(root_);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path target(path);
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path());
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool HostFileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

void MakeHostDirectory(const std::string& path) {
  std::filesystem::create_directories(path);
}

int FaultNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::RuntimeFault& fault) {
    return fault.faultNumber;
  }
  return 0;
}

}  // namespace wendrop
