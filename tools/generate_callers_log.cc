// wendrop-generate-log LINES DIR: writes a board's host tree of the size a benchmark needs.
//
// DIR/c/ostrel/mwork/callers.log gets exactly LINES lines ending in CR LF, in the shape a busy
// host writes them: per call an opener line, usually a log-on line in the long or the short
// form (now and then a local one), a few activity lines, and here and there a line that has
// " on " but too few words, or a line of no interest. DIR/c/ostrel/display/ receives the
// bulletin, and DIR/wendrop.cfg names the tree as drive C:, so a run is
//   cd DIR && WENDROP_DRIVE_C=DIR/c wendrop wendrop.cfg
// The same LINES always gives the same bytes: the choices come from a fixed-seed generator.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// Invented callers; "Test User" is the sysop's test account, which the setup file excludes.
constexpr std::string_view kTwoWordNames[] = {
    "Jane Doe",      "Bill Rivers", "Maria Lopez", "Chen Wei",    "Orla Fenwick",
    "Tomas Brill",   "Ida Quarles", "Nils Amberg", "Petra Vance", "Hugo Stenner",
    "Lena Marsh",    "Abel Crane",  "Rita Okonda", "Saul Whitby", "Test User",
    "Greta Lindahl", "Emil Dasher", "Noor Haddad", "Yuki Tanabe", "Dora Pellew",
};
constexpr std::string_view kOneWordNames[] = {"Ann", "SYSOP", "Wren", "Pike", "Moss", "Juno"};
constexpr std::string_view kSpeeds[] = {"300",   "1200",  "2400",  "9600",  "14400", "19200",
                                        "28800", "33600", "38400", "57600", "115200"};
constexpr std::string_view kActivities[] = {
    "  Read 14 messages in Main Board",   "  Downloaded WEATHER.ZIP (41 KB)",
    "  Posted 1 message in Trading Post", "  Played a door game for 30 minutes",
    "  Uploaded NEWS1222.TXT (3 KB)",     "  Paged the sysop, no answer",
};
// Lines a host writes between calls: they hold no " on ", so they are of no interest.
constexpr std::string_view kHostNotes[] = {
    "Nightly maintenance finished",
    "Message base packed, 312 messages kept",
    "Event SCAN ran at its time",
};
constexpr std::size_t kFlushSize = 8 * 1024 * 1024;

// xorshift64: small, fast and the same on every machine.
struct Choices {
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
};

std::uint64_t NextChoice(Choices& choices) {
  std::uint64_t x = choices.state;
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  choices.state = x;
  return x;
}

// A number from 0 to `count` - 1.
std::size_t Pick(Choices& choices, std::size_t count) {
  return static_cast<std::size_t>(NextChoice(choices) % count);
}

// True `percent` times out of a hundred.
bool Chance(Choices& choices, int percent) {
  return Pick(choices, 100) < static_cast<std::size_t>(percent);
}

template <std::size_t N>
std::string_view PickFrom(Choices& choices, const std::string_view (&list)[N]) {
  return list[Pick(choices, N)];
}

// The host's clock as its log shows it; each call comes a few minutes after the last.
struct LogClock {
  int year = 26;
  int month = 12;
  int day = 22;
  int minuteOfDay = 7 * 60 + 58;
};

void AdvanceClock(LogClock& clock, int minutes) {
  clock.minuteOfDay += minutes;
  if (clock.minuteOfDay < 24 * 60) {
    return;
  }
  clock.minuteOfDay -= 24 * 60;
  if (++clock.day <= 28) {
    return;
  }
  clock.day = 1;
  if (++clock.month <= 12) {
    return;
  }
  clock.month = 1;
  clock.year = (clock.year + 1) % 100;
}

void AppendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

void AppendNumber(std::string& out, std::uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// " MM-DD-YY HH:MM"
void AppendDateAndTime(std::string& out, const LogClock& clock) {
  out += ' ';
  AppendTwoDigits(out, clock.month);
  out += '-';
  AppendTwoDigits(out, clock.day);
  out += '-';
  AppendTwoDigits(out, clock.year);
  out += ' ';
  AppendTwoDigits(out, clock.minuteOfDay / 60);
  out += ':';
  AppendTwoDigits(out, clock.minuteOfDay % 60);
}

void EndLogLine(std::string& out) {
  out += "\r\n";
}

void AppendOpener(std::string& out, const LogClock& clock, int node, std::string_view speed,
                  bool local) {
  out += "****";
  AppendDateAndTime(out, clock);
  out += "  Node ";
  AppendNumber(out, static_cast<std::uint64_t>(node));
  if (local) {
    out += ": local log-on at the console";
  } else {
    out += ": incoming call, CONNECT ";
    out += speed;
  }
  EndLogLine(out);
}

// "Jane Doe logged in on DATE TIME with 14400E baud to node 1": 13 words with a two-word name,
// 12 with a one-word name; speed "0" for a log-on at the console.
void AppendLogOn(std::string& out, std::string_view name, const LogClock& clock, int node,
                 std::string_view speed, bool errorCorrection) {
  out += name;
  out += " logged in on";
  AppendDateAndTime(out, clock);
  out += " with ";
  out += speed;
  if (errorCorrection) {
    out += 'E';
  }
  out += " baud to node ";
  AppendNumber(out, static_cast<std::uint64_t>(node));
  EndLogLine(out);
}

// Has " on " but only 7 words: the parser splits it and turns it down.
void AppendCarrierLost(std::string& out, int node) {
  out += "Carrier lost on node ";
  AppendNumber(out, static_cast<std::uint64_t>(node));
  out += " before log-on";
  EndLogLine(out);
}

// One call's entry, or now and then a host note between calls. Gives the number of lines.
std::size_t AppendEntry(std::string& out, Choices& choices, LogClock& clock) {
  AdvanceClock(clock, 1 + static_cast<int>(Pick(choices, 20)));
  if (Chance(choices, 2)) {
    out += PickFrom(choices, kHostNotes);
    EndLogLine(out);
    return 1;
  }
  const int node = 1 + static_cast<int>(Pick(choices, 4));
  const bool local = Chance(choices, 8);
  const std::string_view speed = local ? "0" : PickFrom(choices, kSpeeds);
  const bool errorCorrection = !local && Chance(choices, 60);
  AppendOpener(out, clock, node, speed, local);
  if (Chance(choices, 4)) {
    AppendCarrierLost(out, node);
    return 2;
  }
  const std::string_view name =
      Chance(choices, 20) ? PickFrom(choices, kOneWordNames) : PickFrom(choices, kTwoWordNames);
  AppendLogOn(out, name, clock, node, speed, errorCorrection);
  const std::size_t activities = Pick(choices, 4);
  for (std::size_t i = 0; i < activities; ++i) {
    out += PickFrom(choices, kActivities);
    EndLogLine(out);
  }
  return 2 + activities;
}

// The first `lines` lines of `entry`, each ending in CR LF.
std::string_view FirstLines(std::string_view entry, std::size_t lines) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    end = entry.find("\r\n", end) + 2;
  }
  return entry.substr(0, end);
}

bool WriteAll(std::FILE* file, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteCallersLog(const std::filesystem::path& path, std::uint64_t lineCount) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  Choices choices;
  LogClock clock;
  std::string buffer;
  buffer.reserve(kFlushSize + 4096);
  std::string entry;
  std::uint64_t written = 0;
  bool ok = true;
  while (ok && written < lineCount) {
    entry.clear();
    const std::uint64_t lines = AppendEntry(entry, choices, clock);
    const std::uint64_t kept = std::min(lines, lineCount - written);
    buffer += FirstLines(entry, static_cast<std::size_t>(kept));
    written += kept;
    if (buffer.size() >= kFlushSize) {
      ok = WriteAll(file, buffer);
      buffer.clear();
    }
  }
  ok = ok && WriteAll(file, buffer);
  return std::fclose(file) == 0 && ok;
}

// Same shape as the example board's setup file.
constexpr std::string_view kSetupFile =
    "; Wendrop setup for a generated board\r\n"
    "; The host tree lives on drive C:, which WENDROP_DRIVE_C maps to a host directory.\r\n"
    "OSTREL=C:\\OSTREL\r\n"
    "BBSID=The Benchmark Board\r\n"
    "TEXT=CALLERS.BBS\r\n"
    "SYSOP=Rosa Marsh\r\n"
    "; The sysop's test account is left off the list.\r\n"
    "EXCLUDE=test user\r\n";

bool WriteSetupFile(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool ok = WriteAll(file, kSetupFile);
  return std::fclose(file) == 0 && ok;
}

bool ReadLineCount(const char* text, std::uint64_t& lineCount) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, lineCount);
  return error == std::errc() && stop == end && stop != text;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "wendrop-generate-log: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t lineCount = 0;
  if (argc != 3 || !ReadLineCount(argv[1], lineCount)) {
    std::fprintf(stderr, "usage: wendrop-generate-log LINES DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[2];
  const std::filesystem::path board = root / "c" / "ostrel";
  std::error_code error;
  std::filesystem::create_directories(board / "mwork", error);
  if (!error) {
    std::filesystem::create_directories(board / "display", error);
  }
  if (error) {
    return Fail("cannot make the tree in " + root.string() + ": " + error.message());
  }
  if (!WriteCallersLog(board / "mwork" / "callers.log", lineCount)) {
    return Fail("cannot write the callers log: " + std::string(std::strerror(errno)));
  }
  if (!WriteSetupFile(root / "wendrop.cfg")) {
    return Fail("cannot write the setup file: " + std::string(std::strerror(errno)));
  }
  return 0;
}
