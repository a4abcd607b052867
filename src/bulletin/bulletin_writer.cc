#include "bulletin/bulletin_writer.h"

#include <string>

#include "bulletin/bulletin_format.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::bulletin {

namespace {

// Byte 205 is the double horizontal line of code page 437; 79 of them span the caller's screen.
void WriteFrameLine() {
  platform::WriteText(kBulletinFile, kBrightWhiteCode);
  platform::WriteText(kBulletinFile, platform::RepeatChar(79, platform::CharText(205)));
  platform::EndLine(kBulletinFile);
}

// The sysop's name ends in file column 82, screen column 78, under the frame's right end.
void WriteTitleLine(const setup::SetupConfig& config) {
  platform::TabTo(kBulletinFile, 2);
  platform::WriteText(kBulletinFile, kYellowCode);
  platform::WriteText(kBulletinFile, config.bbsId);
  platform::WriteText(kBulletinFile, " Callers Log For ");
  platform::WriteText(kBulletinFile, platform::CurrentDateText());
  platform::TabTo(kBulletinFile, 83 - static_cast<int>(config.sysop.size()));
  platform::WriteText(kBulletinFile, config.sysop);
  platform::EndLine(kBulletinFile);
}

// No colour code here, so each title stands 4 file columns left of the row values under it.
void WriteColumnTitles() {
  platform::WriteText(kBulletinFile, " Num");
  platform::TabTo(kBulletinFile, 8);
  platform::WriteText(kBulletinFile, "Caller Name");
  platform::TabTo(kBulletinFile, 43);
  platform::WriteText(kBulletinFile, "Date");
  platform::TabTo(kBulletinFile, 53);
  platform::WriteText(kBulletinFile, "Time");
  platform::TabTo(kBulletinFile, 62);
  platform::WriteText(kBulletinFile, "Baud");
  platform::TabTo(kBulletinFile, 70);
  platform::WriteText(kBulletinFile, "EC");
  platform::TabTo(kBulletinFile, 75);
  platform::WriteText(kBulletinFile, "Node");
  platform::EndLine(kBulletinFile);
}

// Rows alternate white and cyan by the signed call number's parity.
std::string_view RowColor(std::int16_t callNumber) {
  return callNumber % 2 != 0 ? kLightCyanCode : kBrightWhiteCode;
}

// The speed is a number field, but a local log-on shows as "Local".
platform::LineItem SpeedItem(int tabColumn, const callers::CallerRecord& record) {
  if (record.speedText == "Local") {
    return platform::TextItem(tabColumn, "Local");
  }
  return platform::FieldItem(tabColumn, "#####", record.speed);
}

}  // namespace

void WriteBulletinHeader(const setup::SetupConfig& config) {
  platform::WriteText(kBulletinFile, kClsWord);
  platform::WriteText(kBulletinFile, kMoreOnWord);
  WriteFrameLine();
  WriteTitleLine(config);
  WriteFrameLine();
  WriteColumnTitles();
  WriteFrameLine();
}

void WriteBulletinRow(std::int16_t callNumber, const callers::CallerRecord& record) {
  const platform::LineItem row[] = {
      platform::TextItem(2, RowColor(callNumber)),
      platform::FieldItem(0, "###", callNumber),
      platform::TextItem(12, record.displayName),
      platform::TextItem(45, record.date),
      platform::TextItem(56, record.time),
      SpeedItem(65, record),
      platform::TextItem(73, record.errorCorrection),
      platform::FieldItem(80, "###", record.node),
  };
  platform::WriteItems(kBulletinFile, row);
  platform::EndLine(kBulletinFile);
}

void WriteNoCallersLine() {
  platform::TabTo(kBulletinFile, 30);
  platform::WriteText(kBulletinFile, kLightGreenCode);
  platform::WriteText(kBulletinFile, "No callers yet today!");
  platform::EndLine(kBulletinFile);
}

void WriteBulletinFooter(std::string_view titleText, std::string_view versionText,
                         std::string_view noticeText) {
  WriteFrameLine();
  platform::TabTo(kBulletinFile, 15);
  platform::WriteText(kBulletinFile, kLightRedCode);
  platform::WriteText(kBulletinFile, titleText);
  platform::WriteText(kBulletinFile, " - v");
  platform::WriteText(kBulletinFile, versionText);
  platform::EndLine(kBulletinFile);
  platform::TabTo(kBulletinFile, 11);
  platform::WriteText(kBulletinFile, kLightGreenCode);
  platform::WriteText(kBulletinFile, noticeText);
  platform::EndLine(kBulletinFile);
  WriteFrameLine();
  platform::WriteText(kBulletinFile, kPauseWord);
  platform::EndLine(kBulletinFile);
}

}  // namespace wendrop::bulletin
