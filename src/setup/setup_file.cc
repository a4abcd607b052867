#include "setup/setup_file.h"

#include "file_numbers.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::setup {

namespace {

constexpr int kMaxNameLength = 30;
constexpr int kMaxBulletinNameLength = 12;

// The presence test: opening in Probe mode creates a missing file, so a missing and an empty
// setup file look alike, and both are deleted: the one file measured, and only while the name
// is still that file itself, never a link to it. A run as root first makes sure that the file
// is root's own, before it measures, deletes or opens anything else: the setup file names what
// the run cuts, and whoever may change it would steer root's writes.
bool SetupFileIsPresent(const std::string& setupFileName) {
  platform::OpenFile(kSetupFile, setupFileName, platform::FileMode::Probe);
  platform::RequireAdministratorsOwn(kSetupFile);
  const bool empty = platform::FileLength(kSetupFile) == 0;
  const platform::FileIdentity measured = platform::IdentityOfFile(kSetupFile);
  platform::CloseFile(kSetupFile);
  if (empty) {
    platform::DeleteFile(setupFileName, measured);
  }
  return !empty;
}

void ApplySetting(const std::string& line, SetupConfig& config) {
  const int equals = platform::FindText(1, line, "=");
  // A line that is neither empty, a comment nor a setting asks LeftText for -1 bytes: fault 5.
  const std::string key = platform::UpperCase(platform::LeftText(line, equals - 1));
  const std::string value = platform::MidText(line, equals + 1);
  if (key == "OSTREL") {
    config.hostDirectory = value;
  } else if (key == "BBSID") {
    config.bbsId = platform::LeftText(value, kMaxNameLength);
  } else if (key == "TEXT") {
    config.bulletinName = platform::LeftText(value, kMaxBulletinNameLength);
  } else if (key == "LOCAL") {
    config.local = platform::UpperCase(value);
  } else if (key == "EXCLUDE") {
    config.exclude = platform::UpperCase(value);
  } else if (key == "SYSOP") {
    config.sysop = platform::LeftText(value, kMaxNameLength);
  }
}

SetupConfig ReadSettings(const std::string& setupFileName) {
  SetupConfig config;
  platform::OpenFile(kSetupFile, setupFileName, platform::FileMode::Read);
  platform::RequireAdministratorsOwn(kSetupFile);  // the file read, whatever the name names now
  while (!platform::AtEndOfFile(kSetupFile)) {
    const std::string line = platform::ReadLine(kSetupFile);
    if (line.empty() || line.front() == ';') {
      continue;
    }
    ApplySetting(line, config);
  }
  platform::CloseFile(kSetupFile);
  return config;
}

}  // namespace

SetupResult ReadSetupFile(const std::string& setupFileName) {
  SetupResult result;
  if (!SetupFileIsPresent(setupFileName)) {
    result.outcome = SetupOutcome::NotSetUp;
    return result;
  }
  result.config = ReadSettings(setupFileName);
  SetupConfig& config = result.config;
  result.outcome = SetupOutcome::MissingSetting;
  if (config.hostDirectory.empty()) {
    result.missingKey = "OSTREL";
    return result;
  }
  if (config.bbsId.empty()) {
    config.bbsId = "Ostrel";
  }
  if (config.bulletinName.empty()) {
    result.missingKey = "TEXT";
    return result;
  }
  if (config.sysop.empty()) {
    config.sysop = "Unnamed Sysop";
  }
  result.outcome = SetupOutcome::Ready;
  return result;
}

}  // namespace wendrop::setup
