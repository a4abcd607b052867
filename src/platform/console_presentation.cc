// The console's presentation: the form StartConsole chooses, the copy of what the user sees, and
// the runs of cells that differ from it, which the host draws.

#include "platform/console_presentation.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/streams.h"
#include "host/terminal.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/terminal_use.h"

namespace wendrop::platform {

namespace {

enum class Presentation { Nowhere, Live, PlainAtEnd };

Presentation presentation = Presentation::Nowhere;
// What the user sees: the cells as last drawn; `drawn` is false until every cell has been.
ScreenCell shown[kScreenRows][kScreenColumns] = {};
bool drawn = false;
// Read by the stop's handler, which on Windows runs on a thread of its own.
std::atomic<bool> drawingLive{false};
std::atomic<bool> printingAtEnd{false};

TerminalDrawing HostDrawing() {
  return host::DrawsWithControlSequences() ? TerminalDrawing::ControlSequences
                                           : TerminalDrawing::ConsoleCalls;
}

std::chrono::duration<double> DurationOfTicks(long ticks) {
  return std::chrono::duration<double>(ticks / kTicksPerSecond);
}

}  // namespace

bool IsDrawingLive() {
  return presentation == Presentation::Live;
}

// The changed cells go to the host as runs of neighbours within a row, each drawn from its start:
// carried on past column 80, a terminal's own wrap would scroll the screen at the bottom row.
void DrawChangedCells() {
  // Kept from one drawing to the next, so that only the first allocates.
  static std::vector<host::Cell> cells;
  static std::vector<host::CellRun> runs;
  cells.clear();
  runs.clear();
  cells.reserve(kScreenRows * kScreenColumns);  // the runs point into it
  for (int row = 0; row < kScreenRows; ++row) {
    int nextColumn = -1;  // where the cursor stands after the last cell of the row's last run
    for (int column = 0; column < kScreenColumns; ++column) {
      const ScreenCell cell = CellAt(row + 1, column + 1);
      ScreenCell& seen = shown[row][column];
      if (drawn && cell.character == seen.character && cell.attribute == seen.attribute) {
        continue;
      }
      cells.push_back(host::Cell{Cp437Glyph(cell.character), cell.attribute});
      if (column != nextColumn) {
        runs.push_back(host::CellRun{row + 1, column + 1, {&cells.back(), 0}});
      }
      host::CellRun& run = runs.back();
      run.cells = {run.cells.data(), run.cells.size() + 1};
      seen = cell;
      nextColumn = column + 1;
    }
  }
  drawn = true;
  host::DrawCells(runs);
}

void SoundTone() {
  host::SoundTone(DurationOfTicks(kBeepTicks));
}

void PauseTicks(long ticks) {
  host::Pause(DurationOfTicks(ticks));
}

void StartConsole() {
  host::IgnoreBrokenPipes();  // a reader that went away must not end the run
  const TerminalUse use = ChooseTerminalUse(host::ReportOnTerminal(), HostDrawing());
  if (!use.live) {
    presentation = Presentation::PlainAtEnd;
    printingAtEnd = true;
    return;
  }
  presentation = Presentation::Live;
  drawn = false;
  host::StartDrawing(use.color);
  drawingLive = true;
}

void FinishConsole() {
  if (presentation == Presentation::Live) {
    DrawChangedCells();
    drawingLive = false;
    host::EndDrawing(CursorRow(), CursorColumn());
  } else if (presentation == Presentation::PlainAtEnd) {
    printingAtEnd = false;
    host::WriteToOutput(PlainScreenText());  // a failed write is dropped
  }
  presentation = Presentation::Nowhere;
}

void FinishConsoleFromSignal() {
  if (printingAtEnd.exchange(false)) {
    static char text[kLongestPlainScreenText];
    host::WriteToOutputFromSignal(std::string_view(text, FormPlainScreenText(text)));
    return;
  }
  if (drawingLive.exchange(false)) {
    host::EndDrawingFromSignal(kScreenRows);
  }
}

std::string PrintToOutput(std::string_view text) {
  return host::WriteToOutput(text);
}

void PrintToError(std::string_view text) {
  host::WriteToError(text);
}

}  // namespace wendrop::platform
