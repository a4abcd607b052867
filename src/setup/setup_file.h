#pragma once

// The setup file: KEY=value lines that name the host's tree, the bulletin and the names in its
// header. Lines end in CR LF, CR or LF, and a UTF-8 byte-order mark before the first one is
// skipped. Lines that are empty or start with ";" are skipped; the key is everything before the
// first "=", upper-cased, blanks kept; the value everything after it. A line with no "=" is
// fault 5. The last occurrence of a key wins.

#include <string>

namespace wendrop::setup {

struct SetupConfig {
  std::string hostDirectory;  // OSTREL, as written; required
  std::string bbsId;          // BBSID, at most 30 bytes; default "Ostrel"
  std::string bulletinName;   // TEXT, at most 12 bytes; required
  std::string local;          // LOCAL, upper-cased; "NO" keeps local log-ons off the bulletin
  std::string exclude;        // EXCLUDE, upper-cased; "FIRST LAST" of the one caller left out
  std::string sysop;          // SYSOP, at most 30 bytes; default "Unnamed Sysop"
};

enum class SetupOutcome {
  Ready,           // config holds both required settings
  NotSetUp,        // the setup file was absent or empty; it has been deleted
  MissingSetting,  // missingKey names the first required setting left empty
};

// A line of the setup file, for the words about it.
struct SetupLine {
  int number = 0;    // from 1, counting every line, empty ones and comments too; 0 for none
  std::string text;  // as read, without its line end or a byte-order mark
};

struct SetupResult {
  SetupOutcome outcome = SetupOutcome::NotSetUp;
  SetupConfig config;
  std::string missingKey;  // "OSTREL" or "TEXT"
  // For MissingSetting: the first line whose key is the missing setting's name with blanks or
  // tabs around it ("TEXT = x"), which sets nothing; number 0 when there is none.
  SetupLine nearMiss;
};

// What the setup reader has in hand as it reads, for the words about how the reading ended; the
// caller's, so that it outlives a fault.
struct SetupInHand {
  std::string hostPath;  // the setup file as the host has it, once it has been opened
  // The line being read, so that it names the line a fault came from (fault 5 for one that is
  // neither a setting nor a comment); empty again once the file is read.
  SetupLine line;
};

// Reads the setup file and closes it again. An absent or empty file is deleted (a read-only
// empty one is fault 75). Defaults are applied to BBSID and SYSOP. A run as root takes only a
// file of root's that nobody else may write: any other is fault 75, and nothing is deleted.
SetupResult ReadSetupFile(const std::string& setupFileName, SetupInHand& inHand);
// The same, for a caller that asks for no line.
SetupResult ReadSetupFile(const std::string& setupFileName);

}  // namespace wendrop::setup
