#include "setup/setup_file.h"

#include <string_view>
#include <utility>

#include "fault.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::setup {

namespace {

constexpr int kMaxNameLength = 30;
constexpr int kMaxBulletinNameLength = 12;
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
constexpr std::string_view kBlanks = " \t";

// The presence test: opening in Probe mode creates a missing file, so a missing and an empty
// setup file look alike, and both are deleted: the one file measured, and only while the name
// is still that file itself, never a link to it. A run as root first makes sure that the file
// is root's own, before it measures, deletes or opens anything else: the setup file names what
// the run cuts, and whoever may change it would steer root's writes.
bool SetupFileIsPresent(const std::string& setupFileName, std::string& hostPath) {
  const platform::TextFile setupFile = platform::OpenFile(setupFileName, platform::FileMode::Probe);
  hostPath = platform::LastHostPathOf(setupFile);
  platform::RequireAdministratorsOwn(setupFile);
  const bool empty = platform::FileLength(setupFile) == 0;
  const platform::FileIdentity measured = platform::IdentityOfFile(setupFile);
  platform::CloseFile(setupFile);
  if (empty) {
    platform::DeleteFile(setupFileName, measured);
  }
  return !empty;
}

// Sets what the line sets and gives its key.
std::string ApplySetting(const std::string& line, SetupConfig& config) {
  const int equals = platform::FindText(1, line, "=");
  // A line that is neither empty, a comment nor a setting asks LeftText for -1 bytes: fault 5.
  std::string key = platform::UpperCase(platform::LeftText(line, equals - 1));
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
  return key;
}

// The settings, and for each required one the first line meant for it that sets nothing.
struct SettingsRead {
  SetupConfig config;
  SetupLine hostDirectoryNearMiss;
  SetupLine bulletinNameNearMiss;
};

// Notes `line` when its key is a required setting's name with blanks or tabs around it, which
// the key must match exactly: what the line was meant for, though it sets nothing.
void NoteNearMiss(std::string_view key, const SetupLine& line, SettingsRead& read) {
  const std::size_t first = key.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return;
  }
  const std::string_view name = key.substr(first, key.find_last_not_of(kBlanks) + 1 - first);
  if (name.size() == key.size() || (name != "OSTREL" && name != "TEXT")) {
    return;
  }
  SetupLine& note = name == "OSTREL" ? read.hostDirectoryNearMiss : read.bulletinNameNearMiss;
  if (note.number == 0) {
    note = line;
  }
}

SettingsRead ReadSettings(const std::string& setupFileName, SetupInHand& inHand) {
  SettingsRead read;
  const platform::TextFile setupFile = platform::OpenFile(setupFileName, platform::FileMode::Read);
  inHand.hostPath = platform::LastHostPathOf(setupFile);
  SetupLine& lineInHand = inHand.line;
  platform::RequireAdministratorsOwn(setupFile);  // the file read, whatever the name names now
  lineInHand = SetupLine{};
  while (!platform::AtEndOfFile(setupFile)) {
    lineInHand = SetupLine{lineInHand.number + 1, ""};
    std::string& line = lineInHand.text;
    line = platform::ReadLine(setupFile);
    // Some editors open a file they save in UTF-8 with a byte-order mark, which is no part of
    // the first setting; anywhere else the same bytes are the line's own.
    if (lineInHand.number == 1 && line.starts_with(kByteOrderMark)) {
      line.erase(0, kByteOrderMark.size());
    }
    if (line.empty() || line.front() == ';') {
      continue;
    }
    NoteNearMiss(ApplySetting(line, read.config), lineInHand, read);
  }
  lineInHand = SetupLine{};
  platform::CloseFile(setupFile);
  return read;
}

}  // namespace

SetupResult ReadSetupFile(const std::string& setupFileName, SetupInHand& inHand) {
  SetupResult result;
  if (!SetupFileIsPresent(setupFileName, inHand.hostPath)) {
    result.outcome = SetupOutcome::NotSetUp;
    return result;
  }
  SettingsRead read = ReadSettings(setupFileName, inHand);
  result.config = std::move(read.config);
  SetupConfig& config = result.config;
  result.outcome = SetupOutcome::MissingSetting;
  if (config.hostDirectory.empty()) {
    result.missingKey = "OSTREL";
    result.nearMiss = std::move(read.hostDirectoryNearMiss);
    return result;
  }
  if (config.bbsId.empty()) {
    config.bbsId = "Ostrel";
  }
  if (config.bulletinName.empty()) {
    result.missingKey = "TEXT";
    result.nearMiss = std::move(read.bulletinNameNearMiss);
    return result;
  }
  if (config.sysop.empty()) {
    config.sysop = "Unnamed Sysop";
  }
  result.outcome = SetupOutcome::Ready;
  return result;
}

SetupResult ReadSetupFile(const std::string& setupFileName) {
  SetupInHand inHand;
  return ReadSetupFile(setupFileName, inHand);
}

}  // namespace wendrop::setup
