#pragma once

// Tells what a callers-log line is and takes a log-on line apart into a CallerRecord.
//
// A log-on line is known by its shape alone: it starts with a printable byte other than "*",
// holds " on ", and splits at blanks into 13 or more words (long form, a two-word name) or
// exactly 12 (short form, a one-word name):
//   long:  First Last logged w4 w5 DATE TIME w8 SPEED w10 w11 w12 NODE
//   short: First logged w3 w4 DATE TIME w7 SPEED w9 w10 w11 NODE
// The speed word is digits with an "E" behind them for error correction; "0" is a local log-on.

#include <cstdint>
#include <string_view>

#include "callers/caller_record.h"

namespace wendrop::callers {

enum class LineKind {
  CallOpener,     // the first byte is "*": a call's entry begins
  Ignored,        // of no interest
  RejectedLogOn,  // split as a possible log-on line, failed a format check
  LogOn,          // a log-on line; the record is filled
};

struct ParsedLine {
  LineKind kind = LineKind::Ignored;
  CallerRecord record;  // filled for LogOn only
};

// Never fails: every line gives one of the four kinds. For LogOn it fills `record`, whose texts
// then view `line`, the bytes of which must outlast them, and whose display name is its own; for
// any other kind it leaves the record in no state to be read. A pass over millions of lines
// keeps one record for all of them.
LineKind ParseCallersLine(std::string_view line, CallerRecord& record);
// The same with a record of its own, which is empty but for a LogOn line.
ParsedLine ParseCallersLine(std::string_view line);

namespace plain {

// The parser as its rules are written, step by step: the words split into slots one byte at a
// time, " on " and "logged" found by the texts' helpers, the number reader's whole way for the
// speed and the node. The tests and the fuzz target hold the parser to it.
ParsedLine ParseCallersLine(std::string_view line);

}  // namespace plain

}  // namespace wendrop::callers
