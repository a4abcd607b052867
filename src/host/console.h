#pragma once

// Drawing on the terminal that standard output is (on Windows, the console), for the console
// model of platform/console.h: the model decides what is drawn and when, and the host draws what
// it is given and keeps nothing of the model. A drawing call the host refuses is ignored: the
// screen must never end the run. One implementation per host: on Linux control sequences and
// UTF-8, each drawing in one write; on Windows the console's own attributes and characters.

#include <chrono>
#include <span>
#include <string_view>

namespace wendrop::host {

// One cell as it is drawn: the UTF-8 bytes of its glyph, and its PC colour attribute (bits 0-3
// foreground, 4-6 background, 7 blink; Windows shows bit 7 as a bright background).
struct Cell {
  std::string_view glyph;
  unsigned char attribute = 0;
};

// Cells side by side in one row, the first at `column`; rows and columns count from 1.
struct CellRun {
  int row = 1;
  int column = 1;
  std::span<const Cell> cells;
};

// Whether this host draws with control sequences, which TERM describes: true on Linux; false
// on Windows, which draws with the console's own calls.
bool DrawsWithControlSequences();

// Readies standard output for drawing: the cursor hidden, the rows the user sees blank, so that
// no old text stays beside the screen. Without colour (NO_COLOR), every cell keeps the colours
// the terminal had: on Linux no colour sequence is sent at all.
void StartDrawing(bool inColor);
// Draws the runs, each from its first cell.
void DrawCells(std::span<const CellRun> runs);
// Blanks `row` and puts the cursor at its first column, in the terminal's own colours, for text
// that standard error writes there while the run waits; the drawing covers it again once every
// cell is drawn anew.
void ReadyRowForText(int row);
// Puts the terminal back as it was before StartDrawing (colours, the cursor shown), the cursor
// at `row`, `column`.
void EndDrawing(int row, int column);
// Async-signal-safe: puts the terminal back after a stop from outside, the cursor at the start of
// the line after `lastRow`, so that a shell's prompt does not land inside the screen.
void EndDrawingFromSignal(int lastRow);

// A tone lasting `length`: the terminal's bell, or 800 Hz on a Windows console. Where nothing
// can sound, the run still waits for the tone's time.
void SoundTone(std::chrono::duration<double> length);
void Pause(std::chrono::duration<double> length);

}  // namespace wendrop::host
