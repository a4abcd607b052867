#include "callers/line_parser.h"

#include <string>
#include <vector>

#include "test_support.h"

namespace wendrop::callers {

namespace {

// A log-on line around the parts the parser reads; a two-word name gives the long form, a
// one-word name the short form.
std::string LogOnLine(const std::string& name, const std::string& speedWord = "14400E",
                      const std::string& nodeWord = "3.") {
  // Ten words follow the name up to the speed and node fillers' end only in this fixed order: with
  // a two-word name the line has 13 words, with one word 12. A three-word name gives 14; the split
  // stops at 13, and the name's third word then stands where "logged" is expected.
  return name + " logged on w D T w8 " + speedWord + " w10 w11 w12 " + nodeWord;
}

// Display names are compared as views of their first `size` bytes. After a cut the array still
// holds what followed the mark: "Jane:x Doe" leaves ten bytes behind a size of 4.
void ExpectRecord(const CallerRecord& expected, const CallerRecord& actual) {
  EXPECT_EQ(expected.firstName, actual.firstName);
  EXPECT_EQ(expected.lastName, actual.lastName);
  EXPECT_EQ(std::string_view(expected.displayName), std::string_view(actual.displayName));
  EXPECT_EQ(expected.date, actual.date);
  EXPECT_EQ(expected.time, actual.time);
  EXPECT_EQ(expected.speedText, actual.speedText);
  EXPECT_EQ(expected.speed, actual.speed);
  EXPECT_EQ(expected.errorCorrection, actual.errorCorrection);
  EXPECT_EQ(expected.node, actual.node);
}

// The line is owned because many cases build it from temporaries, and the parser works on a view
// of its bytes.
struct KindCase {
  const char* label;
  std::string line;
  LineKind kind;
};

void ExpectKinds(const std::vector<KindCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.kind, ParseCallersLine(c.line).kind);
  }
}

}  // namespace

// Runs of blanks part words just as single ones do. "Ann " keeps the joining blank, which is added
// even when the last name is empty.
TEST(LineParser, ReadsBothFormsOfTheLogOnLine) {
  const struct {
    const char* line;
    // Filled by position in the order of CallerRecord's fields, so a field added or moved there
    // shifts these values.
    CallerRecord record;
  } cases[] = {
      {"Jane Doe logged on w5 D T w8 14400E w10 w11 w12 3.",
       {"Jane", "Doe", "Jane Doe", "D", "T", "14400", 14400, "Yes", 3}},
      {"Ann logged on w4 D T w7 0 w9 w10 w11 2",
       {"Ann", "", "Ann ", "D", "T", "Local", 0, " No", 2}},
      {"John Smith logged on at 03-07-1996 21:14 at 2400 baud on node 12",
       {"John", "Smith", "John Smith", "03-07-1996", "21:14", "2400", 2400, " No", 12}},
      // Words after the thirteenth are never looked at.
      {"Jane Doe logged on w5 D T w8 14400E w10 w11 w12 3. and \x81 more",
       {"Jane", "Doe", "Jane Doe", "D", "T", "14400", 14400, "Yes", 3}},
      {"Jane   Doe logged  on w5    D T w8 14400E w10 w11 w12 3.   ",
       {"Jane", "Doe", "Jane Doe", "D", "T", "14400", 14400, "Yes", 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedLine parsed = ParseCallersLine(c.line);
    EXPECT_EQ(LineKind::LogOn, parsed.kind);
    ExpectRecord(c.record, parsed.record);
  }
}

// The speed text ends before the first "E", so "E9600" leaves an empty text and speed 0. Error
// correction is set before the text is compared with "0", which is why "0E" is both local and
// "Yes". "00" is not that exact text and stays as written; "9600/ARQ" reads as 9600 because the
// number stops at the slash.
TEST(LineParser, SpeedWordGivesSpeedAndErrorCorrection) {
  const struct {
    const char* speedWord;
    const char* speedText;
    std::int32_t speed;
    const char* errorCorrection;
  } cases[] = {
      {"14400E", "14400", 14400, "Yes"},
      {"2400", "2400", 2400, " No"},
      {"0", "Local", 0, " No"},
      {"0E", "Local", 0, "Yes"},
      {"E", "", 0, "Yes"},  // not a local log-on
      {"E9600", "", 0, "Yes"},
      {"e9600", "e9600", 0, " No"},  // only a capital E marks error correction
      {"Local", "Local", 0, " No"},
      {"00", "00", 0, " No"},
      {"38400", "38400", 38400, " No"},
      {"115200E", "115200", 115200, "Yes"},
      {"14400E/V42", "14400", 14400, "Yes"},
      {"9600/ARQ", "9600/ARQ", 9600, " No"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speedWord);
    // The speed word is at index 1 + 7 = 8 in the long form and 0 + 7 = 7 in the short, so both
    // forms are tried.
    for (const char* name : {"Jane Doe", "Ann"}) {
      SCOPED_TRACE(name);
      // Named so that it outlives the record: speedText views these bytes, and a temporary would
      // be gone before the comparisons.
      const std::string line = LogOnLine(name, c.speedWord);
      const ParsedLine parsed = ParseCallersLine(line);
      // A rejected line comes back with a cleared record, so the field checks would mean nothing;
      // ASSERT leaves the whole test here, later cases included.
      ASSERT_EQ(LineKind::LogOn, parsed.kind);
      EXPECT_EQ(c.speedText, parsed.record.speedText);
      EXPECT_EQ(c.speed, parsed.record.speed);
      EXPECT_EQ(c.errorCorrection, parsed.record.errorCorrection);
    }
  }
}

// The stops go before the number is read, so ".5" is 5 and "..." becomes an empty text, which
// reads as 0. "&H10" takes the reader's based path: 1 * 16 + 0 = 16.
TEST(LineParser, NodeWordLosesItsFullStops) {
  const struct {
    const char* nodeWord;
    std::int32_t node;
  } cases[] = {
      {"3.", 3}, {"1.2", 12}, {".5", 5}, {"node", 0}, {"...", 0}, {"1000", 1000}, {"&H10", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodeWord);
    const std::string line = LogOnLine("Jane Doe", "2400", c.nodeWord);
    const ParsedLine parsed = ParseCallersLine(line);
    ASSERT_EQ(LineKind::LogOn, parsed.kind);
    EXPECT_EQ(c.node, parsed.record.node);
  }
}

// Only the display name is shortened; firstName and lastName keep their marks and full length. A
// mark in first place leaves an empty display name, and the line is still a log-on.
TEST(LineParser, DisplayNameIsCutTo30AndBeforeColonOrSemicolon) {
  // With the blank these fill 27 of the 30 bytes, leaving three for the last name: "Lastname"
  // shows as "Las", and the fourth byte of "Abc:" is the 31st. The table keeps pointers into this
  // string, so it must outlive the cases.
  const std::string first26 = "Abcdefghijklmnopqrstuvwxyz";
  const struct {
    std::string name;
    const char* firstName;
    const char* lastName;
    const char* displayName;
  } cases[] = {
      {"Jane:Doe", "Jane:Doe", "", "Jane"},
      {";x", ";x", "", ""},
      {"Jane Doe;x", "Jane", "Doe;x", "Jane Doe"},
      {"Jane   Doe", "Jane", "Doe", "Jane Doe"},
      {"Jane:x Doe", "Jane:x", "Doe", "Jane"},
      {first26 + " Lastname", first26.c_str(), "Lastname", "Abcdefghijklmnopqrstuvwxyz Las"},
      // The 31st byte onwards is neither tested nor looked at for a cut.
      {first26 + " Abc\x81", first26.c_str(), "Abc\x81", "Abcdefghijklmnopqrstuvwxyz Abc"},
      {first26 + " Abc\t", first26.c_str(), "Abc\t", "Abcdefghijklmnopqrstuvwxyz Abc"},
      {first26 + " Abc:", first26.c_str(), "Abc:", "Abcdefghijklmnopqrstuvwxyz Abc"},
      {"J~\x7f Doe", "J~\x7f", "Doe", "J~\x7f Doe"},  // 127 is still plain
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = LogOnLine(c.name);
    const ParsedLine parsed = ParseCallersLine(line);
    ASSERT_EQ(LineKind::LogOn, parsed.kind);
    EXPECT_EQ(c.firstName, parsed.record.firstName);
    EXPECT_EQ(c.lastName, parsed.record.lastName);
    EXPECT_EQ(c.displayName, std::string_view(parsed.record.displayName));
  }
}

// These lines pass the first-byte and " on " tests and fail later, on word count, name bytes or
// verb. The kind matters to ProcessCallersLog, which takes one off the call number for
// RejectedLogOn and leaves it alone for Ignored. "Ann" with one word too many has 13 words, so it
// is read as a long form whose verb is "on".
TEST(LineParser, MalformedCandidatesAreRejected) {
  const std::string first26 = "Abcdefghijklmnopqrstuvwxyz";
  ExpectKinds({
      {"tab in the name", LogOnLine("Ja\tne Doe"), LineKind::RejectedLogOn},
      {"byte 128+ in the name", LogOnLine("J\x81ne Doe"), LineKind::RejectedLogOn},
      {"byte 31 in the name", LogOnLine("J\x1f Doe"), LineKind::RejectedLogOn},
      {"byte 128+ as the 30th", LogOnLine(first26 + " Ab\x81"), LineKind::RejectedLogOn},
      {"byte 128+ after a colon", LogOnLine("Jane:\x81 Doe"), LineKind::RejectedLogOn},
      {"byte 128+ first", LogOnLine("\x81Jane Doe"), LineKind::RejectedLogOn},
      {"Logged", "Jane Doe Logged on w5 D T w8 14400E w10 w11 w12 3.", LineKind::RejectedLogOn},
      {"loggedx", "Jane Doe loggedx on w5 D T w8 14400E w10 w11 w12 3.", LineKind::RejectedLogOn},
      {"11 words", "Jane Doe logged on D T w8 14400E w10 w11 3.", LineKind::RejectedLogOn},
      {"three words", "a on b", LineKind::RejectedLogOn},
      {"one-word name, one word more", "Ann logged on w4 w5 D T w8 0 w10 w11 w12 2",
       LineKind::RejectedLogOn},
      {"one-word name, a word at the end", "Ann logged on w4 D T w7 0 w9 w10 w11 2 x",
       LineKind::RejectedLogOn},
      {"three-word name", LogOnLine("Mary Ann Smith"), LineKind::RejectedLogOn},
  });
}

// The first byte decides before " on " is sought, so a star wins over a complete log-on line
// behind it. An "on" at either end of the line lacks one of its two blanks and does not count.
TEST(LineParser, LinesOfOtherShapesAreIgnoredOrOpenACall) {
  const std::string logOn = LogOnLine("Jane Doe");
  ExpectKinds({
      {"star before a log-on", "*" + logOn, LineKind::CallOpener},
      {"star and blank", "* " + logOn, LineKind::CallOpener},
      {"star alone", "*", LineKind::CallOpener},
      {"empty", "", LineKind::Ignored},
      {"blank first", " " + logOn, LineKind::Ignored},
      {"tab first", "\t" + logOn, LineKind::Ignored},
      {"control byte first", "\x01" + logOn, LineKind::Ignored},
      {"On capitalised", "Jane Doe logged On w5 D T w8 14400E w10 w11 w12 3.", LineKind::Ignored},
      {"on at the start", "on Jane Doe logged w5 D T w8 14400E w10 w11 3.", LineKind::Ignored},
      {"on at the end", "Jane Doe logged in w5 D T w8 14400E w10 w11 3. on", LineKind::Ignored},
      {"on between tabs", "Jane Doe logged\ton\tw5 D T w8 14400E w10 w11 w12 3.",
       LineKind::Ignored},
      {"no on", "Jane Doe logged in", LineKind::Ignored},
  });
}

// " on " is found wherever it stands in the line, and nothing less than all four bytes counts.
TEST(LineParser, OnIsFoundAtEveryPlaceInTheLine) {
  // Starts at 1 because with no "a" in front the line would begin with a blank and be ignored for
  // that alone. The lines that hold " on " have just three words, so RejectedLogOn shows that the
  // four bytes were found.
  for (std::size_t before = 1; before <= 20; ++before) {
    SCOPED_TRACE(before);
    const std::string start(before, 'a');
    EXPECT_EQ(LineKind::RejectedLogOn, ParseCallersLine(start + " on b").kind);
    EXPECT_EQ(LineKind::RejectedLogOn, ParseCallersLine(start + "  on  " + start).kind);
    EXPECT_EQ(LineKind::Ignored, ParseCallersLine(start + " on").kind);
    EXPECT_EQ(LineKind::Ignored, ParseCallersLine(start + " onb " + start).kind);
    EXPECT_EQ(LineKind::Ignored, ParseCallersLine(start + " o n " + start).kind);
    EXPECT_EQ(LineKind::Ignored, ParseCallersLine(start + "xon " + start).kind);
  }
}

// The display name is the record's own: neither another line parsed nor a change to the line's
// bytes reaches it, in long lines and in short ones.
TEST(LineParser, RecordKeepsItsDisplayNameAfterTheLine) {
  // Both tails make 13 words with the two-word name; the second does it with words of one or two
  // bytes after "logged".
  for (const std::string& tail : {std::string(" logged on w D T w8 14400E w10 w11 w12 3."),
                                  std::string(" logged on d t w 9 w w w w 1")}) {
    std::string line = "Jane Doe" + tail;
    const ParsedLine parsed = ParseCallersLine(line);
    ASSERT_EQ(LineKind::LogOn, parsed.kind);
    const CallerRecord copy = parsed.record;
    // Overwrites the bytes under the record's views; a display name that viewed the line would now
    // read as eight "x".
    line.assign(line.size(), 'x');
    ParseCallersLine("Bill Rivers" + tail);
    EXPECT_EQ("Jane Doe", std::string_view(parsed.record.displayName));
    EXPECT_EQ("Jane Doe", std::string_view(copy.displayName));
  }
}

// Names that end close to the end of the line read as they do in longer lines.
TEST(LineParser, DisplayNameIsTheSameInShortAndLongLines) {
  const struct {
    const char* name;
    const char* displayName;  // null: the line is rejected
  } cases[] = {{"Jo Do", "Jo Do"}, {"Jo:x Do", "Jo"}, {"Jo Do;x", "Jo Do"}, {"Wren", "Wren "},
               {"J D", "J D"},     {"J:x D", "J"},    {"W", "W "},          {"Jo\x81 Do", nullptr}};
  for (const auto& c : cases) {
    // Lengthens the node word one digit at a time, so the line grows while its word count stays
    // the same. From 11 digits on the node is clamped to 2147483647, which does not affect the
    // kind or the name.
    for (std::size_t tail = 1; tail <= 40; ++tail) {
      const std::string line =
          std::string(c.name) + " logged on d t w 9 w w w w " + std::string(tail, '1');
      SCOPED_TRACE(line);
      const ParsedLine parsed = ParseCallersLine(line);
      // Handled before the name comparison, which would otherwise build a string_view from a null
      // pointer.
      if (c.displayName == nullptr) {
        EXPECT_EQ(LineKind::RejectedLogOn, parsed.kind);
        continue;
      }
      ASSERT_EQ(LineKind::LogOn, parsed.kind);
      EXPECT_EQ(c.displayName, std::string_view(parsed.record.displayName));
    }
  }
}

// Random lines built of the pieces a parse turns on: the verb and near misses, " on ", speeds and
// nodes of digits, marks, full stops, signs and letters, names with marks, tabs and code-page
// bytes, one to three blanks between words, 10 to 15 words, and first bytes of every kind. The
// parser gives what the rules give, field by field.
TEST(LineParser, AgreesWithThePlainParserOnRandomLines) {
  const char* const pieces[] = {
      "logged",
      "Logged",
      "loggedx",
      "on",
      "On",
      "14400E",
      "2400",
      "0",
      "0E",
      "E",
      "00",
      "115200E",
      "9600/ARQ",
      "3.",
      "1.2",
      ".5",
      "...",
      "&H10",
      "12E5",
      "1234567890",
      "-7",
      "+3",
      "2.5",
      "Jane",
      "Doe",
      "J:x",
      ";y",
      "2400e",
      "e9600",
      "E9600",
      "0.",
      "-0",
      "999999999",
      "9999999999E",
      "1e",
      "07",
      "Local",
      "Ab\t",
      "\x81n",
      "~\x7f",
      "Abcdefghijklmnopqrstuvwxyz",
      "12-22-26",
      "08:15",
      "w",
  };
  std::uint32_t seed = 2024;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % below;
  };
  const char firsts[] = {'\0', '*', ' ', '\t', 'J', '\x81', '~'};
  for (int round = 0; round < 200000; ++round) {
    // Half the lines have the verb where a one- or two-word name puts it, and " on " after it.
    std::string line;
    const std::size_t words = next(6) + 10;
    const std::size_t verbAt = next(2) == 0 ? next(2) + 1 : words;
    for (std::size_t word = 0; word < words; ++word) {
      line += word == verbAt       ? "logged"
              : word == verbAt + 1 ? "on"
                                   : pieces[next(std::size(pieces))];
      line.append(next(5) == 0 ? next(3) + 2 : 1, ' ');
    }
    if (next(2) == 0) {
      line.pop_back();
    }
    if (const char first = firsts[next(std::size(firsts))]; first != '\0' && next(3) == 0) {
      line.insert(line.begin(), first);
    }
    const ParsedLine expected = plain::ParseCallersLine(line);
    const ParsedLine parsed = ParseCallersLine(line);
    CallerRecord reused;
    reused.lastName = "stale";
    const LineKind kind = ParseCallersLine(line, reused);
    if (parsed.kind != expected.kind || kind != expected.kind) {
      FAIL() << line << ": kind " << static_cast<int>(parsed.kind) << " for "
             << static_cast<int>(expected.kind);
    }
    if (expected.kind == LineKind::LogOn) {
      SCOPED_TRACE(line);
      ExpectRecord(expected.record, parsed.record);
      ExpectRecord(expected.record, reused);
      if (HasFailure()) {
        return;
      }
    }
  }
}

}  // namespace wendrop::callers
