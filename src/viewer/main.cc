// wendrop-view: shows a bulletin on the terminal, or as a web page, as a caller would see it.
// The options are read in view_options.cc; here they are carried out, the bulletin read and
// written a block at a time, so that memory stays the same whatever its size.

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/byte_streams.h"
#include "host/names.h"
#include "host/streams.h"
#include "host/terminal.h"
#include "platform/terminal_use.h"
#include "platform/visible_name.h"
#include "viewer/bulletin_page.h"
#include "viewer/bulletin_reader.h"
#include "viewer/bulletin_view.h"
#include "viewer/view_options.h"

namespace {

using namespace wendrop::viewer;
namespace host = wendrop::host;
namespace platform = wendrop::platform;

constexpr std::size_t kBlockSize = 64 * 1024;
// The name that stands for standard input.
constexpr std::string_view kStandardInputName = "-";

// A message on standard error, its names in their visible form; with `reason`, after ": ".
void Say(const std::string& visibleText, const char* reason = nullptr) {
  host::WriteToErrorStream("wendrop-view: ");
  host::WriteToErrorStream(visibleText);
  if (reason != nullptr) {
    host::WriteToErrorStream(": ");
    host::WriteToErrorStream(reason);
  }
  host::WriteToErrorStream("\n");
}

int Complain(std::string_view message, int status) {
  Say(platform::VisibleName(message));
  return status;
}

// Status 0 when all of `text` reached standard output, else 1 with the reason said.
int Put(std::string_view text) {
  const std::string reason = host::WriteToOutputStream(text);
  return reason.empty() ? 0 : Complain("cannot write to standard output: " + reason, 1);
}

// The bulletin as its messages and its page's title name it.
std::string ShownName(const std::string& bulletin) {
  return bulletin == kStandardInputName ? "standard input" : bulletin;
}

std::string PageTitle(const std::string& bulletin) {
  return bulletin == kStandardInputName ? ShownName(bulletin) : host::LastPartOfPath(bulletin);
}

// What the pass over the bulletin writes: the page, or the terminal view.
struct Output {
  bool page = false;
  PageScreen screen{};
  TerminalView view{};
};

void Add(Output& output, const BulletinPiece& piece, std::string& out) {
  if (output.page) {
    AddToPage(output.screen, piece, out);
  } else {
    AddToView(output.view, piece, out);
  }
}

// After a failure part way: the terminal's colours put back, should the view have set them.
void EndViewEarly(const Output& output) {
  if (!output.page) {
    host::WriteToOutputStream(ViewEnd(output.view.form));
  }
}

// Opens the file `name`, or standard input for "-", its bytes as they come on Windows too. A
// FIFO waits for a writer. Gives "" on success, else the host's reason.
std::string OpenBulletin(const std::string& name, host::ByteStream& bulletin) {
  return name == kStandardInputName ? host::OpenStandardInputStream(bulletin)
                                    : host::OpenByteStream(name, bulletin);
}

// Reads the bulletin a block at a time and writes what each block shows before reading the
// next. Nothing is written when the first block cannot be read, as for a directory.
int ShowBulletin(const ViewOptions& options, Output& output) {
  const std::string name = ShownName(options.bulletin);
  host::ByteStream file;
  if (const std::string reason = OpenBulletin(options.bulletin, file); !reason.empty()) {
    return Complain(name + ": " + reason, 1);
  }
  // Each block goes after the few bytes the last one left unread.
  std::string buffer(kLongestUnread + kBlockSize, '\0');
  std::size_t kept = 0;
  std::size_t got = 0;
  if (const std::string reason = host::ReadByteStream(file, buffer.data(), kBlockSize, got);
      !reason.empty()) {
    return Complain(name + ": " + reason, 1);
  }
  std::string out =
      output.page ? PageHead(PageTitle(options.bulletin)) : ViewStart(output.view.form);
  BulletinCursor cursor;
  for (;;) {
    ReadOn(cursor, std::string_view(buffer.data(), kept + got), got > 0);
    while (const std::optional<BulletinPiece> piece = NextPiece(cursor)) {
      Add(output, *piece, out);
    }
    if (got == 0) {
      break;
    }
    if (Put(out) != 0) {
      return 1;
    }
    out.clear();
    kept = KeepUnread(cursor, buffer.data());
    if (const std::string reason =
            host::ReadByteStream(file, buffer.data() + kept, kBlockSize, got);
        !reason.empty()) {
      EndViewEarly(output);
      return Complain(name + ": " + reason, 1);
    }
  }
  if (output.page) {
    EndPage(output.screen, out);
  } else {
    out += ViewEnd(output.view.form);
  }
  return Put(out);
}

}  // namespace

int main(int argc, char** argv) {
  host::OpenClosedStandardStreams();
  const ViewOptions options =
      ParseViewOptions(std::vector<std::string_view>(argv + 1, argv + argc));
  switch (options.action) {
    case ViewAction::Help:
      return Put(UsageText());
    case ViewAction::Version:
      return Put(VersionText());
    case ViewAction::Wrong:
      host::WriteToErrorStream(ProblemText(options.problem));
      return 2;
    case ViewAction::Show:
    case ViewAction::Page:
      break;
  }
  Output output{.page = options.action == ViewAction::Page};
  if (!output.page) {
    // The view is written as control sequences on every host, so TERM counts everywhere.
    const platform::TerminalUse terminal = platform::ChooseTerminalUse(
        host::ReportOnTerminal(), platform::TerminalDrawing::ControlSequences);
    output.view.form = ColorWanted(options.color, terminal) ? ViewForm::Color : ViewForm::Plain;
  }
  // Made before the run, so that saying an allocation failed needs none.
  const std::string name = platform::VisibleName(ShownName(options.bulletin));
  try {
    return ShowBulletin(options, output);
  } catch (const std::bad_alloc&) {
    EndViewEarly(output);
    Say(name, host::OutOfMemoryReason());
    return 1;
  }
}
