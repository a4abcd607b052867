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

// The first of the screen's rows that the note while the run waits stands in, 0 for none.
int noteRow = 0;
constexpr int kMostNoteRows = 4;
// A note's row stops a column short of the edge, so that no terminal wraps, or at the bottom
// row scrolls, the screen. A character of three or four bytes counts two columns, as an East
// Asian one takes.
constexpr int kNoteColumns = kScreenColumns - 1;

struct NoteCharacter {
  std::size_t length = 1;  // bytes
  int width = 1;           // columns
};

NoteCharacter CharacterAt(std::string_view note, std::size_t at) {
  NoteCharacter character;
  while (at + character.length < note.size() &&
         (static_cast<unsigned char>(note[at + character.length]) & 0xC0) == 0x80) {
    ++character.length;
  }
  character.width = static_cast<unsigned char>(note[at]) >= 0xE0 ? 2 : 1;
  return character;
}

int ColumnsOf(std::string_view text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterAt(text, at).length) {
    columns += CharacterAt(text, at).width;
  }
  return columns;
}

// The note in pieces of a row each, at most kMostNoteRows of them, ended with "..." where the
// note is longer.
std::vector<std::string> NoteRows(std::string_view note) {
  constexpr int kRoom = kMostNoteRows * kNoteColumns;
  constexpr std::string_view kCut = "...";
  const bool cut = ColumnsOf(note) > kRoom;
  const int room = cut ? kRoom - static_cast<int>(kCut.size()) : kRoom;
  std::vector<std::string> rows(1);
  int rowColumns = 0;
  int columns = 0;
  for (std::size_t at = 0; at < note.size();) {
    const NoteCharacter character = CharacterAt(note, at);
    if (columns + character.width > room) {
      break;
    }
    if (rowColumns + character.width > kNoteColumns) {
      rows.emplace_back();
      rowColumns = 0;
    }
    rows.back().append(note.substr(at, character.length));
    rowColumns += character.width;
    columns += character.width;
    at += character.length;
  }
  if (!cut) {
    return rows;
  }
  // The room kept for the cut is on the last row, unless wide characters left gaps at the ends
  // of the rows before it.
  std::string& last = rows.back();
  while (rowColumns + static_cast<int>(kCut.size()) > kNoteColumns && !last.empty()) {
    std::size_t start = last.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(last[start]) & 0xC0) == 0x80) {
      --start;
    }
    rowColumns -= CharacterAt(last, start).width;
    last.resize(start);
  }
  last += kCut;
  return rows;
}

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

void ShowNoteWhileWaiting(std::string_view note) {
  const host::ErrorStream stream = host::ReportOnErrorStream();
  if (presentation == Presentation::Nowhere || stream == host::ErrorStream::NotATerminal) {
    return;
  }
  if (presentation != Presentation::Live || stream != host::ErrorStream::OutputsTerminal) {
    host::WriteToError(std::string(note) + "\n");
    return;
  }
  const std::vector<std::string> rows = NoteRows(note);
  noteRow = kScreenRows - static_cast<int>(rows.size()) + 1;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    host::ReadyRowForText(noteRow + static_cast<int>(row));
    host::WriteToError(rows[row]);
  }
}

void EndNoteWhileWaiting() {
  if (noteRow == 0) {
    return;
  }
  noteRow = 0;
  drawn = false;  // every cell anew, the note's too
  BringScreenUpToDate();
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
