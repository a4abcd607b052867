#pragma once

// The places in the DOS world that raise a run-time fault, each with its location number. The
// error log shows the number ("Error 53 at address 618"), so a number stays with its place for
// good and is never given to another; the platform's are in the 600s, shared with the host's
// (host/fault_locations.h).

#include <cstdint>

namespace wendrop::platform {

// Texts (text.cc).
inline constexpr std::int32_t kLocationLeftTextCount = 601;
inline constexpr std::int32_t kLocationMidTextStart = 602;
inline constexpr std::int32_t kLocationMidTextStartOrCount = 603;
inline constexpr std::int32_t kLocationFindTextStart = 605;
inline constexpr std::int32_t kLocationRepeatCharCountOrChar = 607;
inline constexpr std::int32_t kLocationRepeatCharLength = 608;
inline constexpr std::int32_t kLocationCharTextCode = 609;
inline constexpr std::int32_t kLocationJoinTextLength = 610;

// Numbered files: opening, closing, measuring and deleting (text_file.cc).
inline constexpr std::int32_t kLocationOpenName = 615;
inline constexpr std::int32_t kLocationOpenFileNumber = 616;
inline constexpr std::int32_t kLocationOpenNumberInUse = 617;
inline constexpr std::int32_t kLocationOpenRefused = 618;
inline constexpr std::int32_t kLocationCloseAllRefused = 619;
inline constexpr std::int32_t kLocationCloseFileNumber = 620;
inline constexpr std::int32_t kLocationCloseRefused = 621;
inline constexpr std::int32_t kLocationFileLengthFileNumber = 636;
inline constexpr std::int32_t kLocationFileLengthRefused = 637;
inline constexpr std::int32_t kLocationDeleteEmptyName = 638;
inline constexpr std::int32_t kLocationDeleteName = 639;
inline constexpr std::int32_t kLocationIdentityFileNumber = 681;
inline constexpr std::int32_t kLocationIdentityRefused = 682;
inline constexpr std::int32_t kLocationDeleteRefused = 683;
inline constexpr std::int32_t kLocationOpenCutsAKeptFile = 684;
inline constexpr std::int32_t kLocationKeepFromCuttingName = 685;
inline constexpr std::int32_t kLocationAdministratorsOwnFileNumber = 691;
inline constexpr std::int32_t kLocationAdministratorsOwnRefused = 692;
inline constexpr std::int32_t kLocationNotAdministratorsOwn = 693;
inline constexpr std::int32_t kLocationOpenWritesALinkedFile = 694;
inline constexpr std::int32_t kLocationOpenAppendsToAKeptFile = 695;
inline constexpr std::int32_t kLocationOpenNoNumberFree = 696;

// Numbered files: reading (text_file_reader.cc).
inline constexpr std::int32_t kLocationReadLineViewFileNumber = 622;
inline constexpr std::int32_t kLocationReadBlockRefused = 623;
inline constexpr std::int32_t kLocationReadPastEnd = 624;
inline constexpr std::int32_t kLocationReadLineTooLong = 625;
inline constexpr std::int32_t kLocationAtEndOfFileFileNumber = 626;
inline constexpr std::int32_t kLocationReadLineFileNumber = 680;

// Numbered files read and written in parts (text_file_parts.cc); a refused read and a line past
// the text limit raise at the places the line reader has for them.
inline constexpr std::int32_t kLocationGatherPartOutputFileNumber = 686;
inline constexpr std::int32_t kLocationGatherNextPartWriteFileNumber = 687;
inline constexpr std::int32_t kLocationReadInPartsFileNumber = 688;
inline constexpr std::int32_t kLocationPartBeingReadFileNumber = 689;

// Numbered files: writing (text_file_output.cc, text_file_rows.cc).
inline constexpr std::int32_t kLocationEndLineWrite = 612;
inline constexpr std::int32_t kLocationWriteTextFileNumber = 627;
inline constexpr std::int32_t kLocationWriteTextWrite = 628;
inline constexpr std::int32_t kLocationEndLineFileNumber = 629;
inline constexpr std::int32_t kLocationTabToFileNumber = 630;
inline constexpr std::int32_t kLocationTabToWrite = 631;
inline constexpr std::int32_t kLocationWriteItemsFileNumber = 646;
inline constexpr std::int32_t kLocationWriteItemsWrite = 647;
inline constexpr std::int32_t kLocationWriteItemsCount = 648;
inline constexpr std::int32_t kLocationWriteItemsLongRow = 649;

// The console (console.cc).
inline constexpr std::int32_t kLocationSetColorForeground = 640;
inline constexpr std::int32_t kLocationSetColorsForeground = 641;
inline constexpr std::int32_t kLocationSetColorsBackground = 642;
inline constexpr std::int32_t kLocationMoveCursorPlace = 643;
inline constexpr std::int32_t kLocationCellAtPlace = 644;
inline constexpr std::int32_t kLocationScreenRowTextRow = 645;

// Number fields (number_field.cc) and the command line (command_line.cc).
inline constexpr std::int32_t kLocationNumberFieldPattern = 660;
inline constexpr std::int32_t kLocationCommandTailLength = 670;

}  // namespace wendrop::platform
