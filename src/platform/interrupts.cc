// What a stop from outside does: the files are handed over, the console put back and the stop's
// line written, then the process ends as the stop would have ended it.

#include "platform/interrupts.h"

#include <string_view>

#include "host/interrupts.h"
#include "host/streams.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "platform/visible_name.h"

namespace wendrop::platform {

namespace {

StopLine stopLine;

// After the final screen, so that the line follows it wherever both go, and after the files'
// hand-over, which holds their turn for good, so that no path changes while it is read.
void WriteStopLine(int stop) {
  char room[32];
  host::WriteToErrorFromSignal(stopLine.lead);
  host::WriteToErrorFromSignal(host::StopName(stop, room));
  const std::string_view path = OpenHostPathFromSignal(stopLine.fileNumber);
  if (!path.empty()) {
    host::WriteToErrorFromSignal(stopLine.fileLead);
    // A piece at a time: no room of a fixed size holds every path's visible form.
    char pieceRoom[256];
    for (std::string_view rest = path; !rest.empty();) {
      host::WriteToErrorFromSignal(TakeVisiblePiece(rest, pieceRoom));
    }
    host::WriteToErrorFromSignal(stopLine.fileTail);
  }
  host::WriteToErrorFromSignal("\n");
}

// Only async-signal-safe calls here.
void EndOnStop(int stop) {
  HandOverFilesFromSignal();
  FinishConsoleFromSignal();
  WriteStopLine(stop);
  host::EndAfterStop(stop);
}

}  // namespace

void InstallInterruptHandlers(const StopLine& line) {
  stopLine = line;
  host::InstallStopHandler(EndOnStop);
}

void EndStopsFromOutside() {
  host::RefuseStops();
}

void HoldStopsFromOutside() {
  host::HoldStops();
}

void ReleaseStopsFromOutside() {
  host::ReleaseStops();
}

}  // namespace wendrop::platform
