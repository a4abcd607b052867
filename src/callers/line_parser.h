#pragma once

// Tells what a callers-log line is and takes a log-on line apart into a CallerRecord.
//
// A log-on line is known by its shape alone: it starts with a printable byte other than "*",
// holds " on ", and splits at blanks into 13 or more words (long form, a two-word name) or
// exactly 12 (short form, a one-word name):
//   long:  First Last logged w4 w5 DATE TIME w8 SPEED w10 w11 w12 NODE
//   short: First logged w3 w4 DATE TIME w7 SPEED w9 w10 w11 NODE
// The speed word is digits with an "E" behind them for error correction; "0" is a local log-on.

#include <array>
#include <cstdint>
#include <string>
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
  CallerRecord record;  // filled for LogOn only; its texts view the parsed line
};

inline constexpr int kMaxWords = 13;
// The words of one split line, as views into that line: splitting copies nothing, which
// matters on a log of millions of lines.
using WordArray = std::array<std::string_view, kMaxWords>;

// Sets words[0] .. to the words of `text`, runs of bytes other than `delimiter`, and `count` to
// their number; stops at the word past `maxWords` (at most kMaxWords). The words view `text`.
void SplitWords(std::string_view text, WordArray& words, std::int16_t maxWords, std::int16_t& count,
                char delimiter);

// Never fails: every line gives one of the four kinds. The record views `line`, which must
// outlive it.
ParsedLine ParseCallersLine(std::string_view line);

}  // namespace wendrop::callers
