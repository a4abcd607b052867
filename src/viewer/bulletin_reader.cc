#include "viewer/bulletin_reader.h"

#include <algorithm>

#include "platform/text.h"

namespace wendrop::viewer {

namespace {

constexpr std::string_view kControlWords[] = {"@CLS@", "@MOREON@", "@PAUSE@"};

bool IsColorCode(std::string_view text) {
  return text.size() >= 4 && text.starts_with("@X") && platform::HexDigitValue(text[2]) >= 0 &&
         platform::HexDigitValue(text[3]) >= 0;
}

std::size_t ControlWordLength(std::string_view text) {
  for (const std::string_view word : kControlWords) {
    if (text.starts_with(word)) {
      return word.size();
    }
  }
  return 0;
}

// Every code and control word starts with "@": the bytes between them go out as one run.
void ReadLine(std::string_view line, BulletinReader& reader) {
  std::size_t runStart = 0;
  const auto endRun = [&](std::size_t end) {
    if (end > runStart) {
      reader.Text(line.substr(runStart, end - runStart));
    }
  };
  for (std::size_t at = line.find('@'); at != std::string_view::npos; at = line.find('@', at)) {
    const std::string_view rest = line.substr(at);
    if (const std::size_t length = ControlWordLength(rest); length > 0) {
      endRun(at);
      at += length;
      runStart = at;
    } else if (IsColorCode(rest)) {
      endRun(at);
      reader.Colors(
          TextColors{platform::HexDigitValue(rest[2]) & 7, platform::HexDigitValue(rest[3])});
      at += 4;
      runStart = at;
    } else {
      ++at;
    }
  }
  endRun(line.size());
}

}  // namespace

void ReadBulletin(std::string_view bulletin, BulletinReader& reader) {
  for (std::size_t start = 0; start < bulletin.size();) {
    const std::size_t end = std::min(bulletin.find('\r', start), bulletin.size());
    const std::string_view line = bulletin.substr(start, end - start);
    const bool ended = end < bulletin.size();
    start = end + 1;
    if (ended && start < bulletin.size() && bulletin[start] == '\n') {
      ++start;
    }
    if (line == "@PAUSE@") {
      continue;
    }
    ReadLine(line, reader);
    if (ended) {
      reader.LineEnd();
    }
  }
}

}  // namespace wendrop::viewer
