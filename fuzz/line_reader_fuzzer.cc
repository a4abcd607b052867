// Writes any bytes to a file and reads it back line by line, as the program reads its files:
// an end test, then a line, in each of the reader's three forms. Every line must be the one
// the file's bytes spell: CR LF, CR or a lone LF ends it, and a Ctrl-Z ends the text. A line past
// 32,750 bytes must be fault 15, and a read after the last line fault 62. Anything else stops the
// run. Inputs past the reader's block size need -max_len: the CI run allows 140,000 bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fault.h"
#include "fuzz_support.h"
#include "platform/text_file.h"

namespace {

constexpr char kHostName[] = "FUZZ.LOG";
constexpr char kDosName[] = "F:\\FUZZ.LOG";
constexpr std::size_t kMaxLineLength = 32750;
constexpr char kEndOfText = 26;

// The lines the reader must give, worked out from the bytes alone.
std::vector<std::string_view> ExpectedLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  const std::string_view lineEnds("\r\n\x1a", 3);
  std::size_t at = 0;
  while (at < bytes.size() && bytes[at] != kEndOfText) {
    const std::size_t stop = bytes.find_first_of(lineEnds, at);
    if (stop == std::string_view::npos) {
      lines.push_back(bytes.substr(at));
      break;
    }
    lines.push_back(bytes.substr(at, stop - at));
    at = stop;
    if (bytes[at] == '\n') {
      ++at;
    } else if (bytes[at] == '\r') {
      ++at;
      if (at < bytes.size() && bytes[at] == '\n') {
        ++at;
      }
    }
  }
  return lines;
}

// The three ways to read a line: a fresh string, into the storage of the line before (as the
// setup reader does), and a view into the part the line lies in (as the callers pass does).
enum class ReadForm { Copy, Reuse, View };

// The fault number the read raises, or 0 when it gives a line, which goes to `line`.
int ReadOrFault(wendrop::platform::TextFile file, ReadForm form, std::string& line) {
  try {
    switch (form) {
      case ReadForm::Copy:
        line = wendrop::platform::ReadLine(file);
        break;
      case ReadForm::Reuse:
        wendrop::platform::ReadLine(file, line);
        break;
      case ReadForm::View:
        line = wendrop::platform::ReadLineView(file);
        break;
    }
  } catch (const wendrop::RuntimeFault& fault) {
    return fault.faultNumber;
  }
  return 0;
}

void CheckReadBack(wendrop::platform::TextFile file, const std::vector<std::string_view>& expected,
                   ReadForm form) {
  std::string line;
  for (const std::string_view want : expected) {
    wendrop::fuzz::Require(!wendrop::platform::AtEndOfFile(file));
    const int fault = ReadOrFault(file, form, line);
    if (want.size() > kMaxLineLength) {
      wendrop::fuzz::Require(fault == wendrop::kFaultStringTooLong);
      return;  // a fault ends the run; the reader owes nothing after it
    }
    wendrop::fuzz::Require(fault == 0);
    wendrop::fuzz::Require(line.size() <= kMaxLineLength);
    wendrop::fuzz::Require(line.find_first_of("\r\n") == std::string::npos);
    wendrop::fuzz::Require(line == want);
  }
  wendrop::fuzz::Require(wendrop::platform::AtEndOfFile(file));
  for (int attempt = 0; attempt < 2; ++attempt) {
    wendrop::fuzz::Require(ReadOrFault(file, form, line) == wendrop::kFaultInputPastEnd);
    wendrop::fuzz::Require(wendrop::platform::AtEndOfFile(file));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wendrop::fuzz::MakeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  wendrop::fuzz::WriteScratchFile(kHostName, bytes);
  const std::vector<std::string_view> expected = ExpectedLines(bytes);
  for (const ReadForm form : {ReadForm::Copy, ReadForm::Reuse, ReadForm::View}) {
    const wendrop::platform::TextFile file =
        wendrop::platform::OpenFile(kDosName, wendrop::platform::FileMode::Read);
    CheckReadBack(file, expected, form);
    wendrop::platform::CloseAllFiles();
  }
  return 0;
}
