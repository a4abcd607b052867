#pragma once

// The PC text console: a model of 80 by 25 cells, each a code page 437 byte with a colour
// attribute, a cursor and the current attribute. Every console operation acts on the model;
// how the model reaches the user depends on standard output (platform/terminal_use.h):
// - a terminal or console that shows at least 80 by 25 cells, or does not say its size: drawn
//   live at a bounded rate, each byte as its code page 437 glyph (control bytes too, so no
//   byte can act on the terminal): on Linux with control sequences and UTF-8, on Windows with
//   the console's own attributes and characters. With NO_COLOR set to a non-empty value the
//   cells keep the terminal's own colours: on Linux no colour sequence is sent at all;
// - anything else (a pipe, a file, a scheduled job, a smaller terminal, and on Linux a
//   terminal whose TERM is "dumb"): nothing while running, and when the program ends the final
//   screen as plain UTF-8 text, rows up to the last non-blank one, trailing blanks dropped,
//   each ended by LF.
// Until StartConsole is called (the tests never call it) the model is drawn nowhere.
//
// Colour attribute: bits 0-3 foreground, 4-6 background, 7 blink, as on the PC.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wendrop::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The parts of a colour attribute, and the one every cell starts in.
inline constexpr unsigned char kForegroundBits = 0x0F;
inline constexpr unsigned char kBackgroundBits = 0x70;
inline constexpr unsigned char kBlinkBit = 0x80;
inline constexpr unsigned char kLightGreyOnBlack = 0x07;

// The PC colours the program's screens use, as SetColor takes them; a foreground kBlinking
// higher is the same colour blinking.
inline constexpr int kBlack = 0;
inline constexpr int kLightGrey = 7;
inline constexpr int kLightCyan = 11;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
inline constexpr int kBlinking = 16;

struct ScreenCell {
  unsigned char character = ' ';
  unsigned char attribute = kLightGreyOnBlack;
};

// Foreground 0 to 15, or 16 to 31 for colour n - 16 blinking; the background stays.
// Out of range: fault 5.
void SetColor(int foreground);
// As above, and background 0 to 15, of which only the low three bits count.
void SetColor(int foreground, int background);
// Rows 1 to 25, columns 1 to 80; outside: fault 5.
void MoveCursor(int row, int column);
// Every cell blank in the current attribute; the cursor to row 1, column 1.
void ClearScreen();
// Writes the bytes at the cursor, wrapping past column 80 and scrolling below row 25.
void WriteScreen(std::string_view text);
// Writes FormatNumberField(pattern, value) at the cursor, as WriteScreen would. A field
// rewritten in one place for every line of a long log is formed into the cells only when
// another change reaches them (platform/console_field.h), so the rewriting costs next to
// nothing.
void WriteScreenNumberField(std::string_view pattern, std::int64_t value);
// Cursor to column 1 of the next row; on the last row the screen scrolls up by one.
void EndScreenLine();
// A tone (the terminal's bell; 800 Hz on a Windows console) lasting about 0.44 seconds; at once
// when nothing is drawn live.
void Beep();
// Waits n whole seconds counted in PC timer ticks (18.2065 a second); at once when nothing is
// drawn live.
void WaitSeconds(int seconds);

// Draws what the model holds at once when drawing live, as before a wait: a run that waits for
// another shows its screen meanwhile, not the last drawing of a moment before.
void BringScreenUpToDate();
// Says `note`, one line, on standard error while the run waits, when standard error is a
// terminal and the console has started: on the terminal that shows the live screen, in the
// screen's last rows (cut to fit four), until EndNoteWhileWaiting draws every cell again, so
// that the final screen is the model's cell for cell; on any other terminal as a line of its
// own. A scheduled job's standard error gets nothing: a wait that ends well is no failure.
void ShowNoteWhileWaiting(std::string_view note);
void EndNoteWhileWaiting();

// Picks the form above from what standard output is, its size, NO_COLOR and TERM.
void StartConsole();
// Ends the console's part of the run: draws the final state and restores the terminal
// (colours reset, cursor visible, placed at the model's cursor), or prints the plain screen.
void FinishConsole();
// Async-signal-safe: ends the console's part of a run stopped from outside. A live terminal is
// put back as a shell expects (colours, cursor); any other output gets the plain screen as it
// stood, so that a scheduled job's log shows how far the run got.
void FinishConsoleFromSignal();
// Writes the text to standard output as it is, LF line ends on every host, for what the
// program prints instead of a run (its usage and version). Gives "" when all of it was written,
// else the host's reason, such as "No space left on device". Not while the console is started.
std::string PrintToOutput(std::string_view text);
// Writes the text to standard error as it is: the run's last words, once the console has
// finished. A failed write is dropped, as there is nowhere left to tell of it.
void PrintToError(std::string_view text);

// The model, for the tests and for the plain final screen.
ScreenCell CellAt(int row, int column);
std::string ScreenRowText(int row);  // the 80 bytes of a row
int CursorRow();
int CursorColumn();
unsigned char CurrentAttribute();
std::string PlainScreenText();
// The longest plain screen: every cell a glyph of three bytes, and a line end for every row.
inline constexpr std::size_t kLongestPlainScreenText = kScreenRows * (kScreenColumns * 3 + 1);
// Async-signal-safe: the plain screen into the kLongestPlainScreenText bytes from `to`; gives
// how many it took. The model is only read.
std::size_t FormPlainScreenText(char* to);
// Back to the start state: blank light grey on black, cursor at row 1, column 1.
void ResetConsole();

}  // namespace wendrop::platform
