#include "errors/fatal_error.h"

#include <new>
#include <string>

#include "errors/error_log.h"
#include "errors/fault_locations.h"
#include "platform/console.h"
#include "platform/number_field.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::errors {

namespace {

// The sign place and digits, without the blank that ends a plain number item.
std::string SignedDigits(std::int64_t value) {
  std::string item = platform::NumberItemText(value);
  item.pop_back();
  return item;
}

// The last word when the handler itself fails: one line on the console, nothing in the log.
void ShowNestedFault(const RuntimeFault& fault) {
  if (platform::CursorColumn() != 1) {
    platform::EndScreenLine();
  }
  std::string line = "Error" + SignedDigits(fault.faultNumber);
  if (fault.location != 0) {
    line += " at pgm-ctr:" + SignedDigits(fault.location);
  }
  platform::SetColor(platform::kLightGrey, platform::kBlack);
  platform::WriteScreen(line);
  platform::EndScreenLine();
}

void ShowTwoLines(std::string_view first, std::string_view second) {
  platform::MoveCursor(8, 1);
  platform::WriteScreen(first);
  platform::EndScreenLine();
  platform::WriteScreen(second);
  platform::EndScreenLine();
}

}  // namespace

int ReportMissingSetting(std::string_view key, std::string_view setupFileName) {
  const std::string message =
      platform::JoinText(platform::JoinText(key, " is not defined in "), setupFileName);
  platform::Beep();
  ShowTwoLines(message, "Please correct and try again!");
  WriteErrorLogEntry(message);
  return kExitSetupIncomplete;
}

FaultEnding FatalErrorTrap(const RuntimeFault& fault) {
  FaultEnding ending;
  // The handler runs once: a fault inside it ends the run on the spot.
  try {
    platform::CloseAllFilesAfterFault();
    platform::Beep();
    ShowTwoLines("Wendrop has exited with an error.",
                 "Please check your setup or contact the author for help.");
    WriteErrorLogEntry("Error" + platform::NumberItemText(fault.faultNumber) + "at address" +
                       platform::NumberItemText(fault.location));
  } catch (const RuntimeFault& nested) {
    ending.logged = false;
    ending.handlerFault = nested;
  } catch (const std::bad_alloc&) {
    ending.logged = false;
    ending.handlerFault = {kFaultOutOfMemory, kLocationHandlerOutOfMemory};
  }
  if (!ending.logged) {
    platform::CloseAllFilesAfterFault();
    ShowNestedFault(ending.handlerFault);
  }
  return ending;
}

}  // namespace wendrop::errors
