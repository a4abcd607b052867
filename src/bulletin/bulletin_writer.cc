#include "bulletin/bulletin_writer.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>

#include "bulletin/bulletin_format.h"
#include "platform/clock.h"
#include "platform/number_field.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "scan/byte_search.h"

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

constexpr std::string_view kCallNumberPattern = "###";
constexpr std::string_view kSpeedPattern = "#####";
constexpr std::string_view kNodePattern = "###";
constexpr std::string_view kLocalSpeed = "Local";

// The speed is a number field, but a local log-on shows as "Local".
LineItem SpeedItem(int tabColumn, const callers::CallerRecord& record) {
  if (record.speedText == kLocalSpeed) {
    return TextItem(tabColumn, kLocalSpeed);
  }
  return FieldItem(tabColumn, kSpeedPattern, record.speed);
}

// Where the row's items start when each ends before the next one's tab column, as in nearly
// every row: the file columns of the tabs, less one. The call number follows the colour code.
constexpr std::size_t kCallNumberAt = 5;
constexpr std::size_t kNameAt = 11;
constexpr std::size_t kDateAt = 44;
constexpr std::size_t kTimeAt = 55;
constexpr std::size_t kSpeedAt = 64;
constexpr std::size_t kErrorCorrectionAt = 72;
constexpr std::size_t kNodeAt = 79;

// The row of a call whose values all fit before the next tab column, laid out from the columns
// above into blanks, as the items would lay it out; false for any other row, which the items
// then write. The name is at most 30 bytes, so it always fits. A call number too wide for its
// place, as five of every sixteen are once the numbers have wrapped, ends the row's first line
// there: the rest stands on a line of its own from the name's column, where the tab leaves it.
// The row goes into the kMostFormedRow bytes at `bytes`; `lineStart` is where its last line
// starts.
bool FormRow(std::int16_t callNumber, const callers::CallerRecord& record, char* bytes,
             std::size_t& size, std::size_t& lineStart) {
  const platform::NumberField number = platform::MeasureNumberField(kCallNumberPattern, callNumber);
  const bool local = record.speedText == kLocalSpeed;
  const platform::NumberField speed = platform::MeasureNumberField(kSpeedPattern, record.speed);
  const platform::NumberField node = platform::MeasureNumberField(kNodePattern, record.node);
  if (record.date.size() > kTimeAt - kDateAt || record.time.size() > kSpeedAt - kTimeAt ||
      (!local && kSpeedAt + speed.width > kErrorCorrectionAt) ||
      record.errorCorrection.size() > kNodeAt - kErrorCorrectionAt) {
    return false;
  }
  std::memset(bytes, ' ', platform::kMostFormedRow);
  std::memcpy(bytes + 1, RowColor(callNumber).data(), kColorCodeLength);
  platform::PlaceFittingNumberField(number, bytes + kCallNumberAt);
  char* line = bytes;  // the line the name starts
  if (kCallNumberAt + number.width > kNameAt) {
    line = bytes + kCallNumberAt + number.width + 2;
    std::memcpy(line - 2, "\r\n", 2);
  }
  scan::CopyBytes(line + kNameAt, record.displayName);
  scan::CopyBytes(line + kDateAt, record.date);
  scan::CopyBytes(line + kTimeAt, record.time);
  if (local) {
    std::memcpy(line + kSpeedAt, kLocalSpeed.data(), kLocalSpeed.size());
  } else {
    platform::PlaceFittingNumberField(speed, line + kSpeedAt);
  }
  scan::CopyBytes(line + kErrorCorrectionAt, record.errorCorrection);
  platform::PlaceFittingNumberField(node, line + kNodeAt);
  lineStart = static_cast<std::size_t>(line - bytes);
  size = lineStart + kNodeAt + node.width;
  return true;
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
  std::size_t size = 0;
  std::size_t lineStart = 0;
  // Laid out where it is to stand when the gathered output has the room: a row laid out apart
  // and copied would be read back straight after its many small stores, which stalls.
  if (char* const room = platform::FormedRowRoom(bulletin)) {
    if (FormRow(callNumber, record, room, size, lineStart)) {
      platform::FormedRowWritten(bulletin, size, lineStart);
      return;
    }
  } else if (platform::FormedRow row; FormRow(callNumber, record, row.data(), size, lineStart)) {
    platform::WriteFormedRow(bulletin, row, size);
    return;
  }
  plain::WriteBulletinRow(bulletin, callNumber, record);
}

namespace plain {

void WriteBulletinRow(platform::TextFile bulletin, std::int16_t callNumber,
                      const callers::CallerRecord& record) {
  WriteLine(bulletin, {
                          TextItem(2, RowColor(callNumber)),
                          FieldItem(0, kCallNumberPattern, callNumber),
                          TextItem(12, record.displayName),
                          TextItem(45, record.date),
                          TextItem(56, record.time),
                          SpeedItem(65, record),
                          TextItem(73, record.errorCorrection),
                          FieldItem(80, kNodePattern, record.node),
                      });
}

}  // namespace plain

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
