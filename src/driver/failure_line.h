#pragma once

// The line on standard error that says what made a run fail, written once, after the final
// screen, in the form other programs use: "wendrop: WHAT: REASON". It names the file as the
// host has it, gives the host's own reason where there is one and the fault number to look up
// in wendrop(1), and ends with the setting to change where that is the cure:
//
//   wendrop: callers log /srv/bbs/ostrel/mwork/callers.log: No such file or directory (fault 53)
//   wendrop: bulletin C:\BBS\display\CALLERS.BBS: drive C: is not mapped (fault 68); set
//   WENDROP_DRIVE_C to the directory that stands for it                        (one line)
//   wendrop: wendrop.cfg: TEXT is not defined; add a TEXT= line naming the bulletin
//
// Names, and the host's words that may quote them, stand in their visible form
// (platform/visible_name.h): a control byte as "\x1b", so that no name can steer a terminal or
// start a second line. The screen and the error log keep their own words; this line is for
// whoever reads standard error, a scheduled job's mail first.

#include <string>
#include <string_view>

#include "fault.h"
#include "file_numbers.h"
#include "platform/interrupts.h"
#include "platform/text_file.h"
#include "setup/setup_file.h"

namespace wendrop::driver {

// Which file each number stands for as the run goes on: the steps' files take the same numbers
// in turn.
enum class RunStage {
  Starting,        // no file yet
  Setup,           // file 1 is the setup file
  NotSetUp,        // ended: the setup file was missing or empty
  MissingSetting,  // ending: file 1 is the error log, for the missing setting
  Files,           // file 1 is the callers log, file 2 the bulletin
};

// How far the run got, kept by the run's sequence for its last words.
struct RunProgress {
  RunStage stage = RunStage::Starting;
  std::string setupFileName;  // as given on the command line
  // The setup file as the host has it, once it has been opened, and for Setup the line the
  // setup reader has in hand, the one a fault came from.
  setup::SetupInHand setup;
  std::string missingKey;  // for MissingSetting: "OSTREL" or "TEXT"
  // For MissingSetting: the first line meant for the missing setting, with blanks around its
  // name; number 0 when there is none.
  setup::SetupLine nearMiss;
};

// The line, with its line end, for a run that ended with status 1 at the setup.
std::string SetupEndLine(const RunProgress& progress);

// The line, with its line end, for a run-time fault; `file` is what the numbered files knew of
// it before the handler wrote the error log.
std::string FaultLine(const RunProgress& progress, const RuntimeFault& fault,
                      const platform::FileFaultReport& file);

// `line` with what kept the entry out of the error log: the handler's own fault, and what the
// numbered files knew of it.
std::string WithErrorLogFault(const std::string& line, const RuntimeFault& fault,
                              const platform::FileFaultReport& file);

// The whole line when there is no memory left to form one.
inline constexpr std::string_view kOutOfMemoryLine = "wendrop: out of memory (fault 7)\n";

// The line a stop from outside leaves: "wendrop: stopped by SIGTERM", and while the bulletin is
// open "; the bulletin PATH holds the rows written so far", PATH in its visible form.
inline constexpr platform::StopLine kStopLine = {
    "wendrop: stopped by ", kBulletinFile, "; the bulletin ", " holds the rows written so far"};

}  // namespace wendrop::driver
