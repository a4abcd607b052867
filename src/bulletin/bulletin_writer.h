#pragma once

// Every byte of the bulletin, the display file the host shows its callers.
//
// The host turns "@X" and two hex digits (background, foreground) into a colour change that
// takes no place on the caller's screen, and acts on the control words "@CLS@", "@MOREON@" and
// "@PAUSE@". Layout is by tab columns counted in file bytes, colour codes included, so a row,
// which starts with a colour code, shows each byte 4 columns left of its file column:
//
//   @CLS@@MOREON@@X0F═══...═══                       (79 × byte 205)
//    @X0E<bbsId> Callers Log For MM-DD-YYYY   <sysop ending in column 82>
//   @X0F═══...═══
//    Num   Caller Name                        Date      Time     Baud    EC   Node
//   @X0F═══...═══
//    @X0B  1   Jane Doe                         03-07-96   08:15    14400   Yes     3
//   ...one row per listed call, @X0F on even call numbers, @X0B on odd ones...
//   @X0F═══...═══
//                 @X0C<title> - v<version>
//             @X0A<notice>
//   @X0F═══...═══
//   @PAUSE@
//
// When no call is listed, the rows give way to "@X0ANo callers yet today!" from column 30.
// Values too wide for their place are written whole: TabTo then breaks the line.

#include <cstdint>
#include <string_view>

#include "callers/caller_record.h"
#include "setup/setup_file.h"

namespace wendrop::bulletin {

inline constexpr int kBulletinFile = 2;

// Each writes whole lines to file 2, which it finds and leaves at the start of a line.
void WriteBulletinHeader(const setup::SetupConfig& config);
void WriteBulletinRow(std::int16_t callNumber, const callers::CallerRecord& record);
void WriteNoCallersLine();
void WriteBulletinFooter(std::string_view titleText, std::string_view versionText,
                         std::string_view noticeText);

}  // namespace wendrop::bulletin
