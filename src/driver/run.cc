#include "driver/run.h"

#include <exception>
#include <new>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "driver/callers_pass.h"
#include "driver/command_line_options.h"
#include "driver/failure_line.h"
#include "driver/fault_locations.h"
#include "driver/paths.h"
#include "driver/screens.h"
#include "errors/error_log.h"
#include "errors/fatal_error.h"
#include "fault.h"
#include "file_numbers.h"
#include "identity.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/interrupts.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "setup/setup_file.h"

namespace wendrop::driver {

namespace {

constexpr int kExitNormal = 0;
// An option's text that did not reach standard output: no success, so that a script does not
// take the empty output for the answer.
constexpr int kExitCannotPrint = 1;

// The run from the command line to the closing frame, noting in `progress` how far it got.
// Faults leave it for the handler.
int RunSteps(RunProgress& progress) {
  // The file is opened by the name as given, so that bytes beyond ASCII, which the host's names
  // may hold, stay as they are; the screen and the messages show the name upper-cased.
  const std::string commandTail = platform::CommandTail();
  progress.setupFileName = commandTail;
  const std::string setupFileName = platform::UpperCase(commandTail);
  ShowBanner(kTitleText, kVersionText);

  progress.stage = RunStage::Setup;
  const setup::SetupResult setup = setup::ReadSetupFile(commandTail, progress.setup);
  if (setup.outcome == setup::SetupOutcome::NotSetUp) {
    progress.stage = RunStage::NotSetUp;
    ShowPleaseSetUp();
    return errors::kExitSetupIncomplete;
  }
  if (setup.outcome == setup::SetupOutcome::MissingSetting) {
    progress.stage = RunStage::MissingSetting;
    progress.missingKey = setup.missingKey;
    progress.nearMiss = setup.nearMiss;
    return errors::ReportMissingSetting(setup.missingKey, setupFileName);
  }
  setup::SetupConfig config = setup.config;
  config.hostDirectory = WithTrailingBackslash(config.hostDirectory);

  progress.stage = RunStage::Files;
  // The callers log first: when it cannot be opened, the last run's bulletin stays untouched.
  PassFiles files;
  files.callersLog =
      platform::OpenFile(CallersLogPath(config.hostDirectory), platform::FileMode::Read);
  // Whatever TEXT names, the bulletin's cut may take neither the files the run reads nor the
  // error log's history.
  platform::KeepFromCutting(errors::kErrorLogName);
  files.bulletin = platform::OpenFile(BulletinPath(config.hostDirectory, config.bulletinName),
                                      platform::FileMode::Write);
  bulletin::WriteBulletinHeader(files.bulletin, config);

  const std::int16_t callNumber = ProcessCallersLog(config, files);

  ShowWritingBulletin(config.bulletinName);
  if (callNumber == 0) {
    bulletin::WriteNoCallersLine(files.bulletin);
  }
  bulletin::WriteBulletinFooter(files.bulletin, kTitleText, kVersionText, kNoticeText);
  platform::CloseAllFiles();
  ShowClosingFrame(kNoticeText);
  ResetColors();
  return kExitNormal;
}

// The line for standard error that the run ends with; none after a normal end.
struct LastWords {
  std::string line;
  bool outOfMemory = false;  // no room was left to form the line
};

// Ends a faulted run through the handler. The file the fault concerned is told before the
// handler's own work with the error log can take its place.
int EndOnFault(const RuntimeFault& fault, RunProgress& progress, LastWords& words) {
  try {
    words.line = FaultLine(progress, fault, platform::LastFileFault());
  } catch (const std::bad_alloc&) {
    words.outOfMemory = true;
  }
  platform::ForgetFileFault();
  const errors::FaultEnding ending = errors::FatalErrorTrap(fault);
  if (!ending.logged && !words.outOfMemory) {
    try {
      words.line = WithErrorLogFault(words.line, ending.handlerFault, platform::LastFileFault());
    } catch (const std::bad_alloc&) {
      words.outOfMemory = true;
    }
  }
  return ending.exitStatus;
}

}  // namespace

int RunWendrop() {
  // Usage and version are printed instead of a run, before the console starts and the fault
  // handler is in place: no file is looked at and nothing is drawn.
  const TailRequest request = RequestOfTail(platform::CommandTailOfAnyLength());
  if (request != TailRequest::Run) {
    const std::string reason =
        platform::PrintToOutput(request == TailRequest::Usage ? UsageText() : VersionLine());
    if (!reason.empty()) {
      platform::PrintToError("wendrop: cannot write to standard output: " + reason + "\n");
      return kExitCannotPrint;
    }
    return kExitNormal;
  }
  platform::StartConsole();
  RunProgress progress;
  LastWords words;
  int exitStatus = errors::kExitFault;
  // Every fault of every step ends here, through the one handler.
  try {
    exitStatus = RunSteps(progress);
    if (exitStatus != kExitNormal) {
      words.line = SetupEndLine(progress);
    }
  } catch (const RuntimeFault& fault) {
    exitStatus = EndOnFault(fault, progress, words);
  } catch (const std::bad_alloc&) {
    exitStatus = EndOnFault({kFaultOutOfMemory, kLocationRunOutOfMemory}, progress, words);
  } catch (const std::exception&) {
    exitStatus =
        EndOnFault({kFaultIllegalFunctionCall, kLocationRunOtherException}, progress, words);
  }
  platform::EndStopsFromOutside();
  platform::FinishConsole();
  // Once, after the final screen, so that it never lands inside the drawn screen.
  platform::PrintToError(words.outOfMemory ? kOutOfMemoryLine : std::string_view(words.line));
  return exitStatus;
}

}  // namespace wendrop::driver
