#pragma once

// The tests of the pass in parts: a pass run on a log, and its end compared with another's.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "driver/callers_pass.h"
#include "driver/parallel_pass.h"
#include "fault.h"
#include "file_numbers.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace wendrop::driver {

// What a pass leaves: its result or fault, the bulletin's bytes and the line count's screen row.
struct PassEnd {
  std::int16_t callNumber = 0;
  RuntimeFault fault;
  std::string bulletin;
  std::string countRow;
};

// The pass on the open callers log, line by line when `workers` is 0, else in parts cut from
// reads of `readSize` bytes; the bulletin is closed as a fault would leave it.
inline PassEnd RunPassOnOpenLog(platform::TextFile callersLog, const setup::SetupConfig& config,
                                int workers, std::size_t readSize) {
  platform::ResetConsole();
  SetPartReadSize(readSize);
  const PassFiles files{callersLog, platform::OpenFile("rows.txt", platform::FileMode::Write)};
  PassEnd end;
  try {
    if (workers == 0) {
      end.callNumber = ProcessCallersLogLineByLine(config, files);
    } else {
      const std::optional<std::int16_t> callNumber =
          ProcessCallersLogInParts(config, files, workers);
      EXPECT_TRUE(callNumber.has_value()) << "the pass in parts had neither threads nor memory";
      end.callNumber = callNumber.value_or(0);
    }
  } catch (const RuntimeFault& fault) {
    end.fault = fault;
  }
  platform::CloseAllFilesAfterFault();
  SetPartReadSize(platform::kReadBlockSize);
  end.bulletin = ReadHostFile("ROWS.TXT");
  end.countRow = platform::ScreenRowText(5);
  return end;
}

inline PassEnd RunPass(const std::string& log, const setup::SetupConfig& config, int workers,
                       std::size_t readSize) {
  WriteHostFile("callers.log", log);
  return RunPassOnOpenLog(platform::OpenFile("callers.log", platform::FileMode::Read), config,
                          workers, readSize);
}

inline void ExpectSameEnd(const PassEnd& expected, const PassEnd& actual) {
  EXPECT_EQ(expected.callNumber, actual.callNumber);
  EXPECT_EQ(expected.fault.faultNumber, actual.fault.faultNumber);
  EXPECT_EQ(expected.fault.location, actual.fault.location);
  EXPECT_EQ(expected.bulletin.size(), actual.bulletin.size());
  EXPECT_TRUE(expected.bulletin == actual.bulletin);
  EXPECT_EQ(expected.countRow, actual.countRow);
}

}  // namespace wendrop::driver
