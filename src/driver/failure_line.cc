#include "driver/failure_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "file_numbers.h"
#include "host/names.h"
#include "platform/text.h"
#include "platform/visible_name.h"

namespace wendrop::driver {

namespace {

constexpr std::string_view kLead = "wendrop: ";

// The lead, `text` in its visible form and the line end. Whatever the names and the host's
// words in it hold, the line stays one line and moves nothing on a terminal: its own words are
// printable ASCII, which the visible form keeps.
std::string LineOf(std::string_view text) {
  return std::string(kLead) + platform::VisibleName(text) + "\n";
}

// What the file under the number is at this stage of the run. (The error log, which the stage
// of a missing setting writes, is named where that stage is worded.)
std::string RoleOf(RunStage stage, int fileNumber) {
  if (stage == RunStage::Setup) {
    return "setup file";
  }
  if (stage == RunStage::Files && fileNumber == kCallersLogFile) {
    return "callers log";
  }
  if (stage == RunStage::Files && fileNumber == kBulletinFile) {
    return "bulletin";
  }
  return "file " + std::to_string(fileNumber);
}

// The fault's meaning in words, for a fault that no host refusal explains.
std::string_view MeaningOf(std::int16_t faultNumber) {
  switch (faultNumber) {
    case kFaultIllegalFunctionCall:
      return "a value out of range";
    case kFaultOutOfMemory:
      return "out of memory";
    case kFaultStringTooLong:
      return "a line longer than 32,750 bytes";
    case kFaultBadFileNumber:
      return "no file open under its number";
    case kFaultFileNotFound:
      return "not found";
    case kFaultBadFileMode:
      return "an operation that does not suit the file's mode";
    case kFaultFileAlreadyOpen:
      return "its number is in use already";
    case kFaultDeviceIoError:
      return "a device input/output error";
    case kFaultDiskFull:
      return "the disk is full";
    case kFaultInputPastEnd:
      return "nothing left to read";
    case kFaultBadFileName:
      return "not a name the host can hold: empty, with * or ?, a NUL byte, or too long";
    case kFaultTooManyFiles:
      return "too many files open";
    case kFaultDeviceUnavailable:
      return "the device is unavailable";
    case kFaultPermissionDenied:
      return "another run has held it locked for 60 seconds";
    case kFaultDiskNotReady:
      return "the disk is not ready";
    case kFaultDiskMediaError:
      return "a disk media error";
    case kFaultPathFileAccessError:
      return "refused: a read-only file, a directory, a pipe, socket or device, or under root "
             "a symbolic link that root does not own";
    case kFaultPathNotFound:
      return "a directory on the way is missing";
    default:
      return "a fault of its own";
  }
}

std::string FaultNumberText(const RuntimeFault& fault) {
  return " (fault " + std::to_string(fault.faultNumber) + ")";
}

// The drive letter a DOS name starts with, or 0.
char DriveOf(std::string_view name) {
  const bool hasDrive = name.size() >= 2 && name[1] == ':' &&
                        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return hasDrive ? static_cast<char>(platform::UpperCaseAscii(static_cast<unsigned char>(name[0])))
                  : '\0';
}

// Four octal digits, as chmod takes a mode: 0664.
std::string OctalText(std::uint32_t permissions) {
  std::string text;
  for (int shift = 9; shift >= 0; shift -= 3) {
    text += static_cast<char>('0' + ((permissions >> shift) & 7));
  }
  return text;
}

// The owner by the host's name for it, else by number.
std::string OwnerNameText(const platform::FileOwner& owner) {
  return owner.userName.empty() ? "uid " + std::to_string(owner.userId) : owner.userName;
}

// The words for the rule of the host's own that refused the file, with the place and the owner
// of a link; "" when no such rule did.
std::string CauseText(const platform::FileFaultReport& file) {
  const std::string owner = file.owner ? OwnerNameText(*file.owner) : std::string("another user");
  switch (file.cause) {
    case platform::RefusalCause::Directory:
      return "a directory, not a file";
    case platform::RefusalCause::Pipe:
      return "a pipe, not a file";
    case platform::RefusalCause::Socket:
      return "a socket, not a file";
    case platform::RefusalCause::Device:
      return "a device, not a file";
    case platform::RefusalCause::NotADiskFile:
      return "a pipe, console or device, not a file on a disk";
    case platform::RefusalCause::HiddenOrSystemFile:
      return "a hidden or system file, which wendrop never deletes";
    case platform::RefusalCause::ReadOnlyFile:
      return "a read-only file, which wendrop never writes or deletes";
    case platform::RefusalCause::ForeignLink:
      return file.causePath + " is a symbolic link owned by " + owner +
             ", which a run as root does not follow";
    case platform::RefusalCause::TooManyLinks:
      return "more than 40 symbolic links on the way, the 41st at " + file.causePath;
    case platform::RefusalCause::UnreadableLink:
      return file.causePath + " is a symbolic link whose target cannot be read";
    case platform::RefusalCause::LinkInPlace:
      return "a symbolic link took the file's place as the run looked, which a run as root "
             "does not follow";
    case platform::RefusalCause::None:
    case platform::RefusalCause::MissingDriveDirectory:
      return "";
  }
  return "";
}

// Whose the file is, after the host's refusal of permission for a file that exists: who owns
// it is what the sysop changes, or whom to run as.
std::string OwnerOfRefusedText(const platform::FileFaultReport& file) {
  if (!file.owner || file.cause != platform::RefusalCause::None) {
    return "";
  }
  return "; the file is owned by " + OwnerNameText(*file.owner) + ", mode " +
         OctalText(file.owner->permissions);
}

// The host's or the numbered files' words for the refusal, else the fault's meaning.
std::string ReasonOf(const RuntimeFault& fault, const platform::FileFaultReport& file) {
  if (!file.reason.empty()) {
    return file.reason + OwnerOfRefusedText(file);
  }
  if (std::string cause = CauseText(file); !cause.empty()) {
    return cause;
  }
  return std::string(MeaningOf(fault.faultNumber));
}

// Why root does not take the file as its own: the owner, when that is not root, else the mode.
std::string ForeignOwnerText(const platform::FileOwner& owner) {
  if (!owner.administrators) {
    const std::string number = "uid " + std::to_string(owner.userId);
    return "owned by " + (owner.userName.empty() ? number : owner.userName + " (" + number + ")");
  }
  return "writable by group or others (mode " + OctalText(owner.permissions) + ")";
}

std::string FileNameText(const platform::FileFaultReport& file) {
  return file.hostPath.empty() ? file.name : file.hostPath;
}

// The file as the line names it. The setup file's name is the one the user typed: it stands as
// given, with the host path the run tried beside it where the two differ.
std::string NamedFileText(const RunProgress& progress, const platform::FileFaultReport& file) {
  if (progress.stage != RunStage::Setup || file.hostPath.empty() || file.hostPath == file.name) {
    return FileNameText(file);
  }
  return file.name + " (" + file.hostPath + ")";
}

// The cure for a walk that found the drive's own directory missing: the variable that names it.
std::string DriveDirectoryCure(const platform::FileFaultReport& file) {
  const char drive = DriveOf(file.name);
  if (file.cause != platform::RefusalCause::MissingDriveDirectory || drive == '\0') {
    return "";
  }
  return std::string("; check WENDROP_DRIVE_") + drive + "=" + file.causePath +
         ", the directory that stands for drive " + drive + ":";
}

// "ROLE PATH: REASON (fault N)" and the cure, for a fault about a numbered file.
std::string FileFaultText(const RunProgress& progress, const RuntimeFault& fault,
                          const platform::FileFaultReport& file) {
  const std::string what =
      RoleOf(progress.stage, file.fileNumber) + " " + NamedFileText(progress, file);
  const std::string number = FaultNumberText(fault);
  // The callers log and the bulletin lie under the host directory, OSTREL.
  const bool underHostDirectory = progress.stage == RunStage::Files;
  const char drive = DriveOf(file.name);
  if (fault.faultNumber == kFaultDeviceUnavailable && file.reason.empty() && drive != '\0') {
    return what + ": drive " + drive + ": is not mapped" + number + "; set WENDROP_DRIVE_" + drive +
           " to the directory that stands for it";
  }
  if (file.foreignOwner) {
    return what + ": " + ForeignOwnerText(*file.foreignOwner) +
           ", and a run as root takes its settings only from a file that root owns and nobody "
           "else may write" +
           number +
           "; make it root's and not writable by group or others, or run wendrop as the "
           "board's account";
  }
  if (fault.faultNumber == kFaultPathFileAccessError && file.reason.empty() && !file.name.empty() &&
      host::IsDosSeparator(file.name.back())) {
    return what + ": the name ends in a separator, so it names a directory" + number;
  }
  if (file.absent) {
    return what + " does not exist and cannot be created there: " + ReasonOf(fault, file) + number;
  }
  if (file.cause == platform::RefusalCause::ForeignLink) {
    return what + ": " + ReasonOf(fault, file) + number + "; run as the board's account";
  }
  std::string text = what + ": " + ReasonOf(fault, file) + number;
  if (const std::string cure = DriveDirectoryCure(file); !cure.empty()) {
    return text + cure;
  }
  if (underHostDirectory && fault.faultNumber == kFaultPathNotFound) {
    text += "; check OSTREL in " + progress.setup.hostPath;
  }
  if (underHostDirectory && file.fileNumber == kBulletinFile &&
      fault.faultNumber == kFaultBadFileName) {
    text += "; check TEXT in " + progress.setup.hostPath;
  }
  return text;
}

// A setup line is quoted in at most this many characters of its visible form, so that the line
// on standard error, lead, name and cure with it, fits a wide terminal's row: a longer one shows
// its first kMostQuotedCharacters - 3 and "...".
constexpr std::size_t kMostQuotedCharacters = 60;

// "line N, `TEXT`", the text cut to fit. It is quoted as read: LineOf gives the whole line its
// visible form, here only measured, in which a control byte takes four characters.
std::string QuotedSetupLine(const setup::SetupLine& line) {
  const std::string_view text = line.text;
  std::array<char, platform::kLongestVisibleCharacter> room{};
  std::string_view rest = text;
  std::size_t characters = 0;
  std::size_t cut = 0;  // the bytes of `text` that are shown when it is cut
  while (!rest.empty() && characters <= kMostQuotedCharacters) {
    const std::string_view shown = platform::TakeVisiblePiece(rest, room);  // one character
    // Each byte of a "\xHH" is a character of its own, and a UTF-8 character is one.
    characters += static_cast<std::size_t>(std::count_if(shown.begin(), shown.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    if (characters <= kMostQuotedCharacters - 3) {
      cut = text.size() - rest.size();
    }
  }
  const std::string quoted = characters <= kMostQuotedCharacters
                                 ? std::string(text)
                                 : std::string(text.substr(0, cut)) + "...";
  return "line " + std::to_string(line.number) + ", `" + quoted + "`";
}

// For fault 5 while the setup file is read: the line that is no setting, where the reader
// names it.
std::string NotASettingText(const RunProgress& progress, const RuntimeFault& fault) {
  const std::string which =
      progress.setup.line.number == 0 ? "a line" : QuotedSetupLine(progress.setup.line) + ",";
  return "setup file " + progress.setup.hostPath + ": " + which +
         " is neither a setting nor a comment" + FaultNumberText(fault) +
         "; write each setting as KEY=value, and start comments with ;";
}

// The fault's part of the line, after "wendrop: ".
std::string FaultText(const RunProgress& progress, const RuntimeFault& fault,
                      const platform::FileFaultReport& file) {
  if (progress.stage == RunStage::Setup && progress.setupFileName.empty() &&
      fault.faultNumber == kFaultBadFileName) {
    return "no setup file named" + FaultNumberText(fault) +
           "; usage: wendrop SETUPFILE (see wendrop --help)";
  }
  if (file.concernsAFile) {
    return FileFaultText(progress, fault, file);
  }
  if (progress.stage == RunStage::Starting && fault.faultNumber == kFaultStringTooLong) {
    return "the setup file's name is longer than 32,750 bytes" + FaultNumberText(fault);
  }
  if (progress.stage == RunStage::Setup && fault.faultNumber == kFaultIllegalFunctionCall) {
    return NotASettingText(progress, fault);
  }
  return std::string(MeaningOf(fault.faultNumber)) + FaultNumberText(fault);
}

// "; line N, `TEXT`, is not read as KEY: no blank may stand ...", and the cure, for the line
// meant for the missing setting.
std::string NearMissText(const RunProgress& progress) {
  const std::string_view text = progress.nearMiss.text;
  const std::string_view blanks = " \t";
  const std::size_t equals = text.find('=');
  const bool before = blanks.find(text.front()) != std::string_view::npos;
  const bool after = equals != std::string_view::npos && equals > 0 &&
                     blanks.find(text[equals - 1]) != std::string_view::npos;
  const std::string_view where = before && after ? "before the key or before ="
                                 : before        ? "before the key"
                                                 : "before =";
  return "; " + QuotedSetupLine(progress.nearMiss) + ", is not read as " + progress.missingKey +
         ": no blank may stand " + std::string(where) + "; start the line with " +
         progress.missingKey + "= and the value right after it";
}

// For a setup file's name that looks like an option, as "-v" does: the options there are.
std::string_view OptionsHint(std::string_view setupFileName) {
  return setupFileName.starts_with('-') ? " (options: --help, --version)" : "";
}

// "<setup file>: KEY is not defined; add a KEY= line ...", without the lead.
std::string MissingSettingText(const RunProgress& progress) {
  if (progress.nearMiss.number != 0) {
    return progress.setup.hostPath + ": " + progress.missingKey + " is not defined" +
           NearMissText(progress);
  }
  const std::string_view what = progress.missingKey == "OSTREL"
                                    ? "an OSTREL= line naming the host's directory"
                                    : "a TEXT= line naming the bulletin";
  return progress.setup.hostPath + ": " + progress.missingKey + " is not defined; add " +
         std::string(what);
}

}  // namespace

std::string SetupEndLine(const RunProgress& progress) {
  if (progress.stage == RunStage::MissingSetting) {
    return LineOf(MissingSettingText(progress));
  }
  return LineOf("setup file " + progress.setupFileName + " is missing or empty" +
                std::string(OptionsHint(progress.setupFileName)) +
                "; write one with OSTREL= and TEXT= lines (see wendrop(1))");
}

std::string FaultLine(const RunProgress& progress, const RuntimeFault& fault,
                      const platform::FileFaultReport& file) {
  if (progress.stage == RunStage::MissingSetting) {
    // The entry for the missing setting could not be written.
    return WithErrorLogFault(LineOf(MissingSettingText(progress)), fault, file);
  }
  return LineOf(FaultText(progress, fault, file));
}

std::string WithErrorLogFault(const std::string& line, const RuntimeFault& fault,
                              const platform::FileFaultReport& file) {
  const std::string text = platform::VisibleName(
      (file.concernsAFile ? "the error log " + FileNameText(file) + " got no entry: "
                          : std::string("the error log got no entry: ")) +
      ReasonOf(fault, file) + FaultNumberText(fault));
  // The same refusal twice, as when the handler tries the log that the missing setting could
  // not write, is told once.
  if (line.find(text) != std::string::npos) {
    return line;
  }
  std::string result = line;
  result.insert(result.size() - 1, "; " + text);
  return result;
}

}  // namespace wendrop::driver
