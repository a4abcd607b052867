#pragma once

// Every byte of the bulletin, the display file the host shows its callers: the lines that
// bulletin_format.h draws, written as the run goes.

#include <cstdint>
#include <string_view>

#include "callers/caller_record.h"
#include "setup/setup_file.h"

namespace wendrop::bulletin {

// Each writes whole lines to file 2, which it finds and leaves at the start of a line.
void WriteBulletinHeader(const setup::SetupConfig& config);
void WriteBulletinRow(std::int16_t callNumber, const callers::CallerRecord& record);
void WriteNoCallersLine();
void WriteBulletinFooter(std::string_view titleText, std::string_view versionText,
                         std::string_view noticeText);

}  // namespace wendrop::bulletin
