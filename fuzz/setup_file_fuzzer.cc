// Writes any bytes as a setup file and reads it. A fault is an expected outcome, but only the
// one the file's first bad line calls for: 15 for a line past 32,750 bytes, 5 for a line that
// is neither empty, a comment nor a setting; the file is there and readable, so no other fault
// may come. Without a fault, only an empty file is "not set up" (and deleted), and a ready
// setup keeps every value within its limits. Anything else stops the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fault.h"
#include "fuzz_support.h"
#include "platform/text_file.h"
#include "setup/setup_file.h"

namespace {

constexpr char kHostName[] = "WENDROP.CFG";
constexpr char kDosName[] = "F:\\WENDROP.CFG";
constexpr std::size_t kMaxLineLength = 32750;
constexpr char kEndOfText = 26;

// The fault the first bad line calls for, in the order the reader meets the lines; 0 for none.
// Lines end at CR LF, CR or LF, and a Ctrl-Z ends the text. A UTF-8 byte-order mark that opens
// the first line is no part of it, though it counts towards the line's length as read.
int ExpectedFault(std::string_view bytes) {
  const std::string_view lineEnds("\r\n\x1a", 3);
  const std::string_view byteOrderMark = "\xef\xbb\xbf";
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] != kEndOfText) {
    const std::size_t stop = std::min(bytes.find_first_of(lineEnds, at), bytes.size());
    std::string_view line = bytes.substr(at, stop - at);
    if (line.size() > kMaxLineLength) {
      return wendrop::kFaultStringTooLong;
    }
    if (at == 0 && line.starts_with(byteOrderMark)) {
      line.remove_prefix(byteOrderMark.size());
    }
    if (!line.empty() && line.front() != ';' && line.find('=') == std::string_view::npos) {
      return wendrop::kFaultIllegalFunctionCall;
    }
    at = stop;
    if (at < bytes.size() && bytes[at] == '\n') {
      ++at;
    } else if (at < bytes.size() && bytes[at] == '\r') {
      ++at;
      if (at < bytes.size() && bytes[at] == '\n') {
        ++at;
      }
    }
  }
  return 0;
}

bool HasLowerCaseLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void CheckResult(const wendrop::setup::SetupResult& result, std::size_t size) {
  using wendrop::setup::SetupOutcome;
  wendrop::fuzz::Require((result.outcome == SetupOutcome::NotSetUp) == (size == 0));
  if (result.outcome == SetupOutcome::NotSetUp) {
    wendrop::fuzz::Require(!std::filesystem::exists(wendrop::fuzz::ScratchDirectory() / kHostName));
    return;
  }
  const wendrop::setup::SetupConfig& config = result.config;
  wendrop::fuzz::Require(config.bulletinName.size() <= 12);
  wendrop::fuzz::Require(!HasLowerCaseLetter(config.local) && !HasLowerCaseLetter(config.exclude));
  if (result.outcome == SetupOutcome::MissingSetting) {
    wendrop::fuzz::Require(result.missingKey == (config.hostDirectory.empty() ? "OSTREL" : "TEXT"));
    return;
  }
  wendrop::fuzz::Require(!config.hostDirectory.empty() && !config.bulletinName.empty());
  wendrop::fuzz::Require(!config.bbsId.empty() && config.bbsId.size() <= 30);
  wendrop::fuzz::Require(!config.sysop.empty() && config.sysop.size() <= 30);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wendrop::fuzz::MakeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  wendrop::fuzz::WriteScratchFile(kHostName, bytes);
  const int expectedFault = ExpectedFault(bytes);
  try {
    const wendrop::setup::SetupResult result = wendrop::setup::ReadSetupFile(kDosName);
    wendrop::fuzz::Require(expectedFault == 0);
    CheckResult(result, size);
  } catch (const wendrop::RuntimeFault& fault) {
    wendrop::fuzz::Require(fault.faultNumber == expectedFault);
  }
  wendrop::platform::CloseAllFiles();
  wendrop::platform::ForgetFilesKeptFromCutting();
  return 0;
}
