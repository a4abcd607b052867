#pragma once

// Every byte of the bulletin, the display file the host shows its callers: the lines that
// bulletin_format.h draws, written as the run goes.

#include <cstdint>
#include <string_view>

#include "callers/caller_record.h"
#include "platform/text_file.h"
#include "setup/setup_file.h"

namespace wendrop::bulletin {

// Each writes whole lines to `bulletin`, which it finds and leaves at the start of a line: the
// bulletin's own file, or the output of a part of the log that the pass in parts replays into it.
void WriteBulletinHeader(platform::TextFile bulletin, const setup::SetupConfig& config);
void WriteBulletinRow(platform::TextFile bulletin, std::int16_t callNumber,
                      const callers::CallerRecord& record);
void WriteNoCallersLine(platform::TextFile bulletin);
void WriteBulletinFooter(platform::TextFile bulletin, std::string_view titleText,
                         std::string_view versionText, std::string_view noticeText);

namespace plain {

// The row as its items are written, each tab and field in turn, for every row: what
// WriteBulletinRow's quick form for the rows whose values fit their places is held to.
void WriteBulletinRow(platform::TextFile bulletin, std::int16_t callNumber,
                      const callers::CallerRecord& record);

}  // namespace plain

}  // namespace wendrop::bulletin
