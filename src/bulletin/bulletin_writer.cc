#include "bulletin/bulletin_writer.h"

#include <initializer_list>
#include <span>
#include <string>

#include "bulletin/bulletin_format.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace wendrop::bulletin {

namespace {

using platform::FieldItem;
using platform::LineItem;
using platform::TextItem;

// Every line of the bulletin is one row of items, written whole and ended.
void WriteLine(platform::TextFile bulletin, std::initializer_list<LineItem> items) {
  platform::WriteItems(bulletin, std::span(items.begin(), items.size()));
  platform::EndLine(bulletin);
}

// Byte 205 is the double horizontal line of code page 437; 79 of them span the caller's screen.
std::string FrameText() {
  return platform::RepeatChar(79, platform::CharText(205));
}

void WriteFrameLine(platform::TextFile bulletin) {
  const std::string frame = FrameText();
  WriteLine(bulletin, {TextItem(0, kBrightWhiteCode), TextItem(0, frame)});
}

// The control words stand before the first frame, at the very start of the file.
void WriteFirstFrameLine(platform::TextFile bulletin) {
  const std::string frame = FrameText();
  WriteLine(bulletin, {TextItem(0, kClsWord), TextItem(0, kMoreOnWord),
                       TextItem(0, kBrightWhiteCode), TextItem(0, frame)});
}

// The sysop's name ends in file column 82, screen column 78, under the frame's right end.
void WriteTitleLine(platform::TextFile bulletin, const setup::SetupConfig& config) {
  const std::string date = platform::CurrentDateText();
  WriteLine(bulletin, {TextItem(2, kYellowCode), TextItem(0, config.bbsId),
                       TextItem(0, " Callers Log For "), TextItem(0, date),
                       TextItem(83 - static_cast<int>(config.sysop.size()), config.sysop)});
}

// No colour code here, so each title stands 4 file columns left of the row values under it.
void WriteColumnTitles(platform::TextFile bulletin) {
  WriteLine(bulletin,
            {TextItem(0, " Num"), TextItem(8, "Caller Name"), TextItem(43, "Date"),
             TextItem(53, "Time"), TextItem(62, "Baud"), TextItem(70, "EC"), TextItem(75, "Node")});
}

// Rows alternate white and cyan by the signed call number's parity.
std::string_view RowColor(std::int16_t callNumber) {
  return callNumber % 2 != 0 ? kLightCyanCode : kBrightWhiteCode;
}

// The speed is a number field, but a local log-on shows as "Local".
LineItem SpeedItem(int tabColumn, const callers::CallerRecord& record) {
  if (record.speedText == "Local") {
    return TextItem(tabColumn, "Local");
  }
  return FieldItem(tabColumn, "#####", record.speed);
}

}  // namespace

void WriteBulletinHeader(platform::TextFile bulletin, const setup::SetupConfig& config) {
  WriteFirstFrameLine(bulletin);
  WriteTitleLine(bulletin, config);
  WriteFrameLine(bulletin);
  WriteColumnTitles(bulletin);
  WriteFrameLine(bulletin);
}

void WriteBulletinRow(platform::TextFile bulletin, std::int16_t callNumber,
                      const callers::CallerRecord& record) {
  WriteLine(bulletin, {
                          TextItem(2, RowColor(callNumber)),
                          FieldItem(0, "###", callNumber),
                          TextItem(12, record.displayName),
                          TextItem(45, record.date),
                          TextItem(56, record.time),
                          SpeedItem(65, record),
                          TextItem(73, record.errorCorrection),
                          FieldItem(80, "###", record.node),
                      });
}

void WriteNoCallersLine(platform::TextFile bulletin) {
  WriteLine(bulletin, {TextItem(30, kLightGreenCode), TextItem(0, "No callers yet today!")});
}

void WriteBulletinFooter(platform::TextFile bulletin, std::string_view titleText,
                         std::string_view versionText, std::string_view noticeText) {
  WriteFrameLine(bulletin);
  WriteLine(bulletin, {TextItem(15, kLightRedCode), TextItem(0, titleText), TextItem(0, " - v"),
                       TextItem(0, versionText)});
  WriteLine(bulletin, {TextItem(11, kLightGreenCode), TextItem(0, noticeText)});
  WriteFrameLine(bulletin);
  WriteLine(bulletin, {TextItem(0, kPauseWord)});
}

}  // namespace wendrop::bulletin
