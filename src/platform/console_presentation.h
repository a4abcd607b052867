#pragma once

// Between the console's model (console.cc) and its presentation (console_presentation.cc), which
// defines StartConsole, FinishConsole, FinishConsoleFromSignal, PrintToOutput and PrintToError of
// console.h and the few steps below that the model calls; the host draws what the presentation
// gives it (host/console.h).
//
// The model decides when to draw: live drawing is brought up to date at most once per
// kRedrawInterval while the model changes, and at once before a beep, a wait and the end. The
// presentation keeps a copy of what the user sees and has the host draw only the cells that
// differ, so a fast line count costs next to nothing to show.

#include <chrono>
#include <cmath>

namespace wendrop::platform {

inline constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

// The PC timer that Beep and WaitSeconds count in.
inline constexpr double kTicksPerSecond = 18.2065;
inline constexpr int kBeepTicks = 8;

// The nearest whole number of ticks: 55 for 3 seconds.
inline long TicksOfSeconds(int seconds) {
  return std::lround(seconds * kTicksPerSecond);
}

// The presentation's steps: whether StartConsole chose to draw live (false before it and after
// FinishConsole); drawing the cells that differ from what the user sees; the tone, lasting
// kBeepTicks; a pause of `ticks`. The model calls the last three only when drawing live.
bool IsDrawingLive();
void DrawChangedCells();
void SoundTone();
void PauseTicks(long ticks);

}  // namespace wendrop::platform
