#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/errors.h"
#include "platform/code_page.h"
#include "platform/console_presentation.h"
#include "platform/terminal_colors.h"

namespace wendrop::platform {

// A terminal, drawn with control sequences: each change goes out in one write, and nothing else
// writes to standard output while the console is live.

namespace {

enum class Presentation { Nowhere, Live, PlainAtEnd };

struct Terminal {
  ScreenCell cells[kScreenRows][kScreenColumns] = {};
  bool inColor = true;  // false under NO_COLOR: no colour sequence is sent
  bool drawn = false;   // false until the first presentation has drawn every cell
  int attribute = -1;   // the colours in force there, -1 when not known
};

Presentation presentation = Presentation::Nowhere;
Terminal terminal;
// Read by the signal handler, so these are the flags it needs.
volatile std::sig_atomic_t drawingLive = 0;
volatile std::sig_atomic_t printingAtEnd = 0;
volatile std::sig_atomic_t drawingInColor = 0;

// A write that fails, such as to a closed pipe, is dropped: the screen must never end the run.
void WriteToOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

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

// A variable that is not set reads as empty.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

OutputReport ReportOnOutput() {
  OutputReport report;
  report.isTerminal = isatty(STDOUT_FILENO) != 0;
  report.noColor = Variable("NO_COLOR");
  report.term = Variable("TERM");
  winsize size{};
  if (report.isTerminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    report.rows = size.ws_row;
    report.columns = size.ws_col;
  }
  return report;
}

}  // namespace

bool IsDrawingLive() {
  return presentation == Presentation::Live;
}

// Positions only at the start of a run of changed cells within a row: after column 80 a
// terminal's own wrap would scroll it at the bottom row.
void DrawChangedCells() {
  std::string bytes;
  for (int row = 0; row < kScreenRows; ++row) {
    int nextColumn = -1;  // where the terminal's cursor stands after the last glyph sent
    for (int column = 0; column < kScreenColumns; ++column) {
      const ScreenCell cell = CellAt(row + 1, column + 1);
      ScreenCell& shown = terminal.cells[row][column];
      if (terminal.drawn && cell.character == shown.character &&
          cell.attribute == shown.attribute) {
        continue;
      }
      if (column != nextColumn) {
        bytes += CursorSequence(row + 1, column + 1);
      }
      if (terminal.inColor && cell.attribute != terminal.attribute) {
        bytes += ColorSequence(cell.attribute);
        terminal.attribute = cell.attribute;
      }
      bytes += Cp437Glyph(cell.character);
      shown = cell;
      nextColumn = column + 1;
    }
  }
  terminal.drawn = true;
  WriteToOutput(bytes);
}

void SoundTone() {
  WriteToOutput("\a");
  PauseTicks(kBeepTicks);
}

void PauseTicks(long ticks) {
  std::this_thread::sleep_for(std::chrono::duration<double>(ticks / kTicksPerSecond));
}

void StartConsole() {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that went away must not end the run
  const ConsoleForm form = ChooseConsoleForm(ReportOnOutput());
  if (form == ConsoleForm::PlainAtEnd) {
    presentation = Presentation::PlainAtEnd;
    printingAtEnd = 1;
    return;
  }
  presentation = Presentation::Live;
  terminal = Terminal{};
  terminal.inColor = form == ConsoleForm::Live;
  drawingInColor = terminal.inColor ? 1 : 0;
  drawingLive = 1;
  // Cursor hidden while drawing; the terminal cleared, so no old text stays beside the screen.
  WriteToOutput(terminal.inColor ? "\x1b[?25l\x1b[0m\x1b[H\x1b[2J" : "\x1b[?25l\x1b[H\x1b[2J");
}

void FinishConsole() {
  if (presentation == Presentation::Live) {
    DrawChangedCells();
    drawingLive = 0;
    WriteToOutput(CursorSequence(CursorRow(), CursorColumn()) +
                  (terminal.inColor ? "\x1b[0m\x1b[?25h" : "\x1b[?25h"));
  } else if (presentation == Presentation::PlainAtEnd) {
    printingAtEnd = 0;
    WriteToOutput(PlainScreenText());
  }
  presentation = Presentation::Nowhere;
}

void FinishConsoleFromSignal() {
  if (printingAtEnd != 0) {
    printingAtEnd = 0;
    static char text[kLongestPlainScreenText];
    WriteToOutput(std::string_view(text, FormPlainScreenText(text)));
    return;
  }
  if (drawingLive == 0) {
    return;
  }
  drawingLive = 0;
  // Below the drawn rows, so the shell's prompt does not land inside the screen.
  constexpr std::string_view kRestore = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";
  constexpr std::string_view kRestoreWithoutColor = "\x1b[?25h\x1b[25;1H\r\n";
  WriteToOutput(drawingInColor != 0 ? kRestore : kRestoreWithoutColor);
}

namespace {

// All of `bytes` to the descriptor: "" when the host took them, else its reason.
std::string WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return host::ErrorText(written < 0 ? errno : EIO);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return "";
}

}  // namespace

std::string PrintToOutput(std::string_view text) {
  return WriteAll(STDOUT_FILENO, text);
}

void PrintToError(std::string_view text) {
  WriteAll(STDERR_FILENO, text);
}

}  // namespace wendrop::platform
