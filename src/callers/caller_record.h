#pragma once

// One log-on line of the callers log, as the bulletin lists it.

#include <cstdint>
#include <string_view>

namespace wendrop::callers {

// No field is trimmed; texts are the log's bytes. The texts view the line, and the display
// name the parser's own copy, so that a record costs no allocation on a log of millions of
// lines: a record read from a line is good only until the next line is read and parsed.
struct CallerRecord {
  std::string_view firstName;    // word 1
  std::string_view lastName;     // word 2 of the long form; empty in the short form
  std::string_view displayName;  // first and last name joined by a blank, at most 30 bytes, cut
                                 // before a ":" or ";"
  std::string_view date;         // the date word, unchanged
  std::string_view time;         // the time word, unchanged
  std::string_view speedText;    // the speed word before its first "E", or "Local"
  // Read from speedText; 0 for "Local". Real logs hold speeds past 32767 (38400, 115200), so
  // the value is kept whole, clamped only to 32 bits.
  std::int32_t speed = 0;
  std::string_view errorCorrection = " No";  // "Yes" when the speed word holds an "E"
  std::int32_t node = 0;                     // the node word without its full stops
};

}  // namespace wendrop::callers
