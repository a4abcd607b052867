#include "host/console.h"

#include <csignal>
#include <string>
#include <thread>

#include "host/streams.h"
#include "host/terminal_colors.h"

namespace wendrop::host {

// A terminal, drawn with control sequences: each drawing goes out in one write, and nothing else
// writes to standard output while the console is live. A write that fails, such as to a closed
// pipe, is dropped.

namespace {

constexpr unsigned char kForegroundBits = 0x0F;
constexpr unsigned char kBackgroundBits = 0x70;
constexpr unsigned char kBlinkBit = 0x80;

struct Terminal {
  bool inColor = true;  // false under NO_COLOR: no colour sequence is sent
  int attribute = -1;   // the colours in force there, -1 when not known
};

Terminal terminal;
// Read by the signal handler.
volatile std::sig_atomic_t drawingInColor = 0;

std::string ColorSequence(unsigned char attribute) {
  const int foreground = attribute & kForegroundBits;
  const int background = (attribute & kBackgroundBits) >> 4;
  std::string sequence = "\x1b[0;" + std::to_string(TerminalForeground(foreground)) + ";" +
                         std::to_string(TerminalBackground(background));
  if ((attribute & kBlinkBit) != 0) {
    sequence += ";5";
  }
  return sequence + "m";
}

std::string CursorSequence(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The decimal digits of `value`, at least 0, at `to`; gives how many there are.
std::size_t PutDecimal(char* to, int value) {
  char digits[12];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (std::size_t at = 0; at < count; ++at) {
    to[at] = digits[count - 1 - at];
  }
  return count;
}

}  // namespace

bool DrawsWithControlSequences() {
  return true;
}

void StartDrawing(bool inColor) {
  terminal = Terminal{};
  terminal.inColor = inColor;
  drawingInColor = inColor ? 1 : 0;
  // Cursor hidden while drawing; the terminal cleared.
  WriteToOutput(inColor ? "\x1b[?25l\x1b[0m\x1b[H\x1b[2J" : "\x1b[?25l\x1b[H\x1b[2J");
}

// Positions only at the start of a run: within one, each glyph moves the cursor on by itself.
void DrawCells(std::span<const CellRun> runs) {
  std::string bytes;
  for (const CellRun& run : runs) {
    bytes += CursorSequence(run.row, run.column);
    for (const Cell& cell : run.cells) {
      if (terminal.inColor && cell.attribute != terminal.attribute) {
        bytes += ColorSequence(cell.attribute);
        terminal.attribute = cell.attribute;
      }
      bytes += cell.glyph;
    }
  }
  WriteToOutput(bytes);
}

// The colours go back to the terminal's own, so that the next cell drawn sets its own again.
void ReadyRowForText(int row) {
  std::string bytes;
  if (terminal.inColor) {
    bytes = "\x1b[0m";
    terminal.attribute = -1;
  }
  WriteToOutput(bytes + CursorSequence(row, 1) + "\x1b[2K");
}

void EndDrawing(int row, int column) {
  WriteToOutput(CursorSequence(row, column) +
                (terminal.inColor ? "\x1b[0m\x1b[?25h" : "\x1b[?25h"));
}

// Formed in place, so that nothing is allocated.
void EndDrawingFromSignal(int lastRow) {
  const std::string_view start = drawingInColor != 0 ? "\x1b[0m\x1b[?25h\x1b[" : "\x1b[?25h\x1b[";
  constexpr std::string_view kEnd = ";1H\r\n";
  char bytes[64];
  std::size_t length = start.copy(bytes, start.size());
  length += PutDecimal(bytes + length, lastRow);
  length += kEnd.copy(bytes + length, kEnd.size());
  WriteToOutputFromSignal(std::string_view(bytes, length));
}

void SoundTone(std::chrono::duration<double> length) {
  WriteToOutput("\a");
  Pause(length);
}

void Pause(std::chrono::duration<double> length) {
  std::this_thread::sleep_for(length);
}

}  // namespace wendrop::host
