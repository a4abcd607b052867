#include "driver/run.h"

#include <exception>
#include <new>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "callers/callers_pass.h"
#include "driver/command_line_options.h"
#include "driver/identity.h"
#include "driver/paths.h"
#include "driver/screens.h"
#include "errors/error_log.h"
#include "errors/fatal_error.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/interrupts.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "setup/setup_file.h"

namespace wendrop::driver {

namespace {

constexpr int kExitNormal = 0;

// The run from the command line to the closing frame. Faults leave it for the handler.
int RunSteps() {
  // The file is opened by the name as given, so that bytes beyond ASCII, which the host's names
  // may hold, stay as they are; the screen and the messages show the name upper-cased.
  const std::string commandTail = platform::CommandTail();
  const std::string setupFileName = platform::UpperCase(commandTail);
  ShowBanner(kTitleText, kVersionText);

  const setup::SetupResult setup = setup::ReadSetupFile(commandTail);
  if (setup.outcome == setup::SetupOutcome::NotSetUp) {
    ShowPleaseSetUp();
    return errors::kExitSetupIncomplete;
  }
  if (setup.outcome == setup::SetupOutcome::MissingSetting) {
    return errors::ReportMissingSetting(setup.missingKey, setupFileName);
  }
  setup::SetupConfig config = setup.config;
  config.hostDirectory = WithTrailingBackslash(config.hostDirectory);

  // The callers log first: when it cannot be opened, the last run's bulletin stays untouched.
  platform::OpenFile(callers::kCallersLogFile, CallersLogPath(config.hostDirectory),
                     platform::FileMode::Read);
  // Whatever TEXT names, the bulletin's cut may take neither the files the run reads nor the
  // error log's history.
  platform::KeepFromCutting(errors::kErrorLogName);
  platform::OpenFile(bulletin::kBulletinFile,
                     BulletinPath(config.hostDirectory, config.bulletinName),
                     platform::FileMode::Write);
  bulletin::WriteBulletinHeader(config);

  const std::int16_t callNumber = callers::ProcessCallersLog(config);

  ShowWritingBulletin(config.bulletinName);
  if (callNumber == 0) {
    bulletin::WriteNoCallersLine();
  }
  bulletin::WriteBulletinFooter(kTitleText, kVersionText, kNoticeText);
  platform::CloseAllFiles();
  ShowClosingFrame(kNoticeText);
  ResetColors();
  return kExitNormal;
}

}  // namespace

int RunWendrop() {
  // Usage and version are printed instead of a run, before the console starts and the fault
  // handler is in place: no file is looked at and nothing is drawn.
  const TailRequest request = RequestOfTail(platform::CommandTailOfAnyLength());
  if (request != TailRequest::Run) {
    platform::PrintToOutput(request == TailRequest::Usage ? UsageText() : VersionLine());
    return kExitNormal;
  }
  platform::StartConsole();
  platform::InstallInterruptHandlers();
  int exitStatus = errors::kExitFault;
  // Every fault of every step ends here, through the one handler.
  try {
    exitStatus = RunSteps();
  } catch (const platform::RuntimeFault& fault) {
    exitStatus = errors::FatalErrorTrap(fault);
  } catch (const std::bad_alloc&) {
    exitStatus = errors::FatalErrorTrap({platform::kFaultOutOfMemory, 101});
  } catch (const std::exception&) {
    exitStatus = errors::FatalErrorTrap({platform::kFaultIllegalFunctionCall, 102});
  }
  platform::FinishConsole();
  return exitStatus;
}

}  // namespace wendrop::driver
