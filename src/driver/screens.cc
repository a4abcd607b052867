#include "driver/screens.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/number_field.h"
#include "platform/text.h"

namespace wendrop::driver {

namespace {

constexpr char kLinesReadPattern[] = "####";

// A frame of three rows over all 80 columns; the middle row's inside is left as it is.
void DrawDoubleLineBox(int topRow) {
  const std::string edge = platform::RepeatChar(platform::kScreenColumns - 2, "\xcd");
  platform::MoveCursor(topRow, 1);
  platform::WriteScreen("\xc9" + edge + "\xbb");
  platform::EndScreenLine();
  platform::MoveCursor(topRow + 1, 1);
  platform::WriteScreen("\xba");
  platform::MoveCursor(topRow + 1, platform::kScreenColumns);
  platform::WriteScreen("\xba");
  platform::EndScreenLine();
  platform::MoveCursor(topRow + 2, 1);
  platform::WriteScreen("\xc8" + edge + "\xbc");
  platform::EndScreenLine();
}

}  // namespace

void ShowBanner(std::string_view titleText, std::string_view versionText) {
  platform::SetColor(platform::kLightCyan, platform::kBlack);
  platform::ClearScreen();
  DrawDoubleLineBox(1);
  platform::MoveCursor(2, 14);
  platform::SetColor(platform::kYellow, platform::kBlack);
  platform::WriteScreen(titleText);
  platform::WriteScreen(" - v");
  platform::WriteScreen(versionText);
  platform::SetColor(platform::kYellow, platform::kBlack);
  platform::MoveCursor(5, 26);
  platform::WriteScreen("Processing Caller Log: ");
}

void ShowLinesRead(std::int16_t linesRead) {
  platform::MoveCursor(5, 48);
  platform::WriteScreenNumberField(kLinesReadPattern, linesRead);
  platform::EndScreenLine();
}

// Of the counts on the way, only those followed by a narrower one leave cells that a later count
// does not cover, and of each only its last showing counts. A field narrows only where the
// number's text gets shorter: after -10000, -1000, -100, -10 and -1 (and, were the field to count
// the wrap so, after 32767).
std::int16_t ShowMoreLinesRead(std::int16_t linesRead, std::uint64_t moreLines) {
  if (moreLines == 0) {
    return linesRead;
  }
  const auto last = static_cast<std::int16_t>(linesRead + moreLines);
  const auto width = [](std::int16_t count) {
    return platform::MeasureNumberField(kLinesReadPattern, count).width;
  };
  struct Showing {
    std::int16_t count;
    std::uint16_t before;  // how many counts before the last one it was last shown
  };
  Showing narrowing[6];
  std::size_t found = 0;
  for (const std::int16_t count : {-10000, -1000, -100, -10, -1, 32767}) {
    const auto before = static_cast<std::uint16_t>(last - count);
    if (before > 0 && before < moreLines &&
        width(count) > width(static_cast<std::int16_t>(count + 1))) {
      narrowing[found++] = Showing{count, before};
    }
  }
  std::sort(narrowing, narrowing + found,
            [](const Showing& a, const Showing& b) { return a.before > b.before; });
  for (std::size_t i = 0; i < found; ++i) {
    ShowLinesRead(narrowing[i].count);
  }
  ShowLinesRead(last);
  return last;
}

void ShowWritingBulletin(std::string_view bulletinName) {
  platform::SetColor(platform::kYellow, platform::kBlack);
  platform::MoveCursor(6, 25);
  platform::WriteScreen("Writing Output File ");
  platform::WriteScreen(platform::UpperCase(bulletinName));
  platform::EndScreenLine();
}

void ShowClosingFrame(std::string_view noticeText) {
  platform::SetColor(platform::kLightCyan);
  DrawDoubleLineBox(8);
  platform::MoveCursor(9, 11);
  platform::WriteScreen(noticeText);
  platform::MoveCursor(12, 1);
}

void ResetColors() {
  platform::SetColor(platform::kLightGrey, platform::kBlack);
}

void ShowPleaseSetUp() {
  platform::Beep();
  platform::SetColor(platform::kWhite + platform::kBlinking);
  platform::MoveCursor(5, 7);
  platform::WriteScreen("Please set up the program!");
  platform::EndScreenLine();
  platform::SetColor(platform::kLightGrey);
  platform::WaitSeconds(3);
}

}  // namespace wendrop::driver
