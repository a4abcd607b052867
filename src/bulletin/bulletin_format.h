#pragma once

// The bulletin's format: a display file of code page 437 bytes that the host shows its callers.
// The writer (bulletin_writer.h) spells its codes and words from here, and the viewer's reader
// (viewer/bulletin_reader.h) reads them back as the host does.
//
// Codes and words. Every one starts with "@". A colour code is "@X" and two hex digits of
// either case, the background and then the foreground of the PC text palette; the host shows
// none of its four bytes and changes the colour of what follows, a background of 8 to F showing
// as that of its low three bits. "@X" without two hex digits is text. The control words stand
// at the very start of the first line, "@CLS@" (the host clears the caller's screen) and
// "@MOREON@" (it switches its page prompt on), and as the whole last line, "@PAUSE@" (it waits
// for a key); the host shows none of them, and a line that holds only "@PAUSE@" not at all.
// Lines end in CR LF (a lone CR also ends one); before the first code the colours are light
// grey on black.
//
// Layout. Every line is laid out by tab columns counted in file bytes, codes included, so a
// line with one colour code before its text, as every row has, shows each byte 4 columns left
// of its file column:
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
// Values too wide for their place are written whole: the tab to the next column then breaks
// the line, and the rest of the row stands on a line of its own without a colour code.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace wendrop::bulletin {

// The byte every code and control word starts with.
inline constexpr char kCodeStart = '@';

// A colour code is kColorCodeLead, the background's hex digit and the foreground's.
inline constexpr std::string_view kColorCodeLead = "@X";
inline constexpr std::size_t kBackgroundDigitAt = kColorCodeLead.size();
inline constexpr std::size_t kForegroundDigitAt = kBackgroundDigitAt + 1;
inline constexpr std::size_t kColorCodeLength = kForegroundDigitAt + 1;

// The colour codes the bulletin is written in, all on black.
inline constexpr std::string_view kBrightWhiteCode = "@X0F";  // frames, titles, even rows
inline constexpr std::string_view kLightCyanCode = "@X0B";    // odd rows
inline constexpr std::string_view kYellowCode = "@X0E";       // the title line
inline constexpr std::string_view kLightGreenCode = "@X0A";   // no callers; the notice
inline constexpr std::string_view kLightRedCode = "@X0C";     // the program's title

// The host's control words.
inline constexpr std::string_view kClsWord = "@CLS@";
inline constexpr std::string_view kMoreOnWord = "@MOREON@";
inline constexpr std::string_view kPauseWord = "@PAUSE@";
inline constexpr std::string_view kControlWords[] = {kClsWord, kMoreOnWord, kPauseWord};

// The longest code or control word, "@MOREON@".
inline constexpr std::size_t kLongestCode =
    std::max({kColorCodeLength, kClsWord.size(), kMoreOnWord.size(), kPauseWord.size()});

}  // namespace wendrop::bulletin
