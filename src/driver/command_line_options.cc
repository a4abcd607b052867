/*
 * Decides whether the command tail asks for the usage, the version or a normal run, and builds the
 * two texts. The functions keep no state and print nothing themselves; writing the text is left to
 * the caller.
 */
#include "driver/command_line_options.h"

#include "identity.h"
#include "release_version.h"

namespace wendrop::driver {

TailRequest RequestOfTail(std::string_view tail) {
  if (tail == "-h" || tail == "--help") {
    return TailRequest::Usage;
  }
  if (tail == "--version") {
    return TailRequest::Version;
  }
  // An empty tail lands here too, so a missing setup file name is dealt with by the run, not here.
  return TailRequest::Run;
}

std::string UsageText() {
  return "Usage: wendrop SETUPFILE\n"
         "       wendrop -h | --help | --version\n"
         "\n"
         "Writes the bulletin of today's callers for an Ostrel board, as the setup file\n"
         "SETUPFILE says. All that follows the program's name is the setup file's name,\n"
         "unless it is exactly one of these options:\n"
         "  -h, --help   show this text\n"
         "  --version    show the release and the bulletin format\n"
         "\n"
         "On Linux, WENDROP_DRIVE_<letter> is the directory that the DOS drive <letter>:\n"
         "stands for, as in WENDROP_DRIVE_D=/srv/bbs. See wendrop(1).\n";
}

std::string VersionLine() {
  // The release and the bulletin format are separate constants, so one can change without the
  // other.
  return "wendrop " + std::string(kReleaseVersion) + " (bulletin format " +
         std::string(kVersionText) + ")\n";
}

}  // namespace wendrop::driver
