// wendrop-view: shows a bulletin on the terminal, or as a web page, as a caller would see it.
// The options are read in view_options.cc; here they are carried out.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_terminal.h"
#include "viewer/bulletin_page.h"
#include "viewer/bulletin_view.h"
#include "viewer/view_files.h"
#include "viewer/view_options.h"

namespace {

int Complain(const std::string& message, int status) {
  std::fputs(("wendrop-view: " + message + "\n").c_str(), stderr);
  return status;
}

// Status 0 when all of `text` reached standard output, else 1 with the reason said.
int Put(const std::string& text) {
  const std::string reason = wendrop::viewer::WriteToStandardOutput(text);
  return reason.empty() ? 0 : Complain("cannot write to standard output: " + reason, 1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendrop::viewer;
  const ViewOptions options =
      ParseViewOptions(std::vector<std::string_view>(argv + 1, argv + argc));
  switch (options.action) {
    case ViewAction::Help:
      return Put(UsageText());
    case ViewAction::Version:
      return Put(VersionText());
    case ViewAction::Wrong:
      std::fputs(ProblemText(options.problem).c_str(), stderr);
      return 2;
    case ViewAction::Show:
    case ViewAction::Page:
      break;
  }
  std::string bulletin;
  if (const std::string reason = ReadWholeFile(options.bulletin, bulletin); !reason.empty()) {
    return Complain(options.bulletin + ": " + reason, 1);
  }
  if (options.action == ViewAction::Page) {
    const std::string title = std::filesystem::path(options.bulletin).filename().string();
    return Put(RenderBulletinPage(bulletin, title));
  }
  const bool color = ColorWanted(options.color, wendrop::platform::StandardOutputIsTerminal(),
                                 std::getenv("NO_COLOR"), std::getenv("TERM"));
  return Put(RenderBulletin(bulletin, color ? ViewForm::Color : ViewForm::Plain));
}
