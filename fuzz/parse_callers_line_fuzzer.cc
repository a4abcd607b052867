// Feeds any bytes to the callers-log parser as one line. Besides the sanitizers' findings, a
// result that breaks the parser's promises stops the run, and so does a result that differs from
// the plain parser's, which follows the rules step by step, or one that changes when another
// line was parsed in between: nothing of one line may reach the next.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "callers/line_parser.h"
#include "fuzz_support.h"

namespace {

// The cast keeps the test the same whether char is signed or not: bytes 128 to 255 fail, while the
// blank (32) and 127 pass.
bool IsPlainAscii(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 32 && code <= 127;
}

// Needs a record parsed from this same line. The search for " on " comes first because it also
// proves the line is not empty, which line.front() depends on.
void CheckLogOn(std::string_view line, const wendrop::callers::CallerRecord& record) {
  wendrop::fuzz::Require(line.find(" on ") != std::string_view::npos);
  wendrop::fuzz::Require(static_cast<unsigned char>(line.front()) > 32 && line.front() != '*');
  const std::string_view displayName = record.displayName;
  // The bulletin row puts the name in column 12 and the date in column 45, so 30 bytes end in
  // column 41 and never break the row.
  wendrop::fuzz::Require(displayName.size() <= 30);
  wendrop::fuzz::Require(std::all_of(displayName.begin(), displayName.end(), IsPlainAscii));
  wendrop::fuzz::Require(displayName.find_first_of(":;") == std::string::npos);
  wendrop::fuzz::Require(record.errorCorrection == "Yes" || record.errorCorrection == " No");
  wendrop::fuzz::Require(record.speedText.find('E') == std::string::npos);
  wendrop::fuzz::Require(record.firstName.find(' ') == std::string::npos &&
                         !record.firstName.empty());
  // Unlike the first name, the last name may be empty, as for a caller who gives one name only.
  wendrop::fuzz::Require(record.lastName.find(' ') == std::string::npos);
  // An empty string is found in any line, so this says something only because empty first names
  // were refused above.
  wendrop::fuzz::Require(line.find(record.firstName) != std::string_view::npos);
}

// Compares field by field, so a field left out of this list could change between two parses
// unnoticed.
bool SameLine(const wendrop::callers::ParsedLine& a, const wendrop::callers::ParsedLine& b) {
  const wendrop::callers::CallerRecord& x = a.record;
  const wendrop::callers::CallerRecord& y = b.record;
  return a.kind == b.kind && x.firstName == y.firstName && x.lastName == y.lastName &&
         std::string_view(x.displayName) == std::string_view(y.displayName) && x.date == y.date &&
         x.time == y.time && x.speedText == y.speedText && x.speed == y.speed &&
         x.errorCorrection == y.errorCorrection && x.node == y.node;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using wendrop::callers::LineKind;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const wendrop::callers::ParsedLine parsed = wendrop::callers::ParseCallersLine(line);
  const bool opens = !line.empty() && line.front() == '*';
  wendrop::fuzz::Require(opens == (parsed.kind == LineKind::CallOpener));
  if (parsed.kind == LineKind::LogOn) {
    CheckLogOn(line, parsed.record);
  }
  wendrop::callers::ParseCallersLine(
      "Jane Doe logged in on 12-22-26 08:15 with 14400E baud to node 1 and more words");
  const wendrop::callers::ParsedLine again = wendrop::callers::ParseCallersLine(line);
  wendrop::fuzz::Require(SameLine(parsed, again));
  wendrop::fuzz::Require(SameLine(parsed, wendrop::callers::plain::ParseCallersLine(line)));
  return 0;
}
