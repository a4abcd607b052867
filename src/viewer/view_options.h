#pragma once

// wendrop-view's command line, read without touching the world, so the tests can try it alone.
//
//   wendrop-view [--plain | --colour=WHEN] [--] BULLETIN
//   wendrop-view --html [--] BULLETIN
//   wendrop-view -h | --help | --version
//
// Options may stand before or after the bulletin's name, up to "--", after which everything is
// a name; "-" is one too, standard input's. WHEN follows "--colour=", or is the argument after
// "--colour"; "--color" is the same as "--colour", and of several colour options the last
// counts. The arguments are read in order: "--help", "--version" or an unknown option ends the
// reading there; a missing or second name, or --html with a colour option, is found at the end.

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_use.h"

namespace wendrop::viewer {

enum class ViewAction {
  Show,     // the bulletin on standard output, for a terminal
  Page,     // the bulletin as a web page (--html)
  Help,     // the usage on standard output, exit 0
  Version,  // the version on standard output, exit 0
  Wrong,    // a mistake in the arguments: `problem` and the usage on standard error, exit 2
};

enum class ColorChoice { Auto, Always, Never };

struct ViewOptions {
  ViewAction action = ViewAction::Show;
  ColorChoice color = ColorChoice::Auto;
  std::string bulletin;  // the file to show, "-" for standard input (Show and Page)
  std::string problem;   // what is wrong (Wrong), such as "unknown option '--x'"
};

// The arguments after the program's name.
ViewOptions ParseViewOptions(const std::vector<std::string_view>& arguments);

// Whether the terminal view has colours: always, never, or for auto as the terminal's use says
// (standard output is a terminal, NO_COLOR is unset or empty, and TERM is not "dumb").
bool ColorWanted(ColorChoice choice, const platform::TerminalUse& terminal);

// The --help text.
std::string UsageText();
// The --version line: "wendrop-view 1.3.0 (bulletin format 1.02)".
std::string VersionText();
// What a Wrong reading prints on standard error, the arguments it names as VisibleName shows
// them.
std::string ProblemText(std::string_view problem);

}  // namespace wendrop::viewer
