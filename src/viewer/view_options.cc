#include "viewer/view_options.h"

#include <utility>

#include "identity.h"
#include "platform/visible_name.h"
#include "release_version.h"

namespace wendrop::viewer {

namespace {

// Shared by the help and the message for a mistake. It must end with a line end, as both add their
// text straight after it.
constexpr std::string_view kSynopsis =
    "Usage: wendrop-view [--plain | --colour=WHEN] [--] BULLETIN\n"
    "       wendrop-view --html [--] BULLETIN\n"
    "       wendrop-view -h | --help | --version\n";

// Starts from fresh options, so nothing read before the mistake is carried along.
ViewOptions Wrong(std::string problem) {
  ViewOptions options;
  options.action = ViewAction::Wrong;
  options.problem = std::move(problem);
  return options;
}

// Matches exactly, case included. On false `choice` is left as it was; an empty WHEN is false too.
bool ReadColorChoice(std::string_view when, ColorChoice& choice) {
  if (when == "auto") {
    choice = ColorChoice::Auto;
  } else if (when == "always") {
    choice = ColorChoice::Always;
  } else if (when == "never") {
    choice = ColorChoice::Never;
  } else {
    return false;
  }
  return true;
}

// "--colour" or "--color", alone or with "=WHEN".
bool IsColorOption(std::string_view argument) {
  for (const std::string_view name : {"--colour", "--color"}) {
    // The index is in range: an argument that starts with the name but isn't equal to it is
    // longer. "--colours=always" has "s" there, not "=", and so is no colour option.
    if (argument == name || (argument.starts_with(name) && argument[name.size()] == '=')) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The result holds its own copies, so the views need to last only for the call.
ViewOptions ParseViewOptions(const std::vector<std::string_view>& arguments) {
  ViewOptions options;
  bool html = false;
  bool colorGiven = false;
  std::vector<std::string_view> names;
  bool optionsEnded = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    // Comes first so that after "--" even a second "--" is a name. An empty argument counts as a
    // name too.
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      names.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      options.action = ViewAction::Help;
      return options;
    } else if (argument == "--version") {
      options.action = ViewAction::Version;
      return options;
    } else if (argument == "--html") {
      html = true;
    } else if (argument == "--plain") {
      options.color = ColorChoice::Never;
      colorGiven = true;
    } else if (IsColorOption(argument)) {
      // WHEN follows the "=", or else is the next argument, whatever it holds.
      std::string_view when;
      // Splits at the first "=", so "--colour=a=b" has the WHEN "a=b".
      if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
        when = argument.substr(equals + 1);
      } else if (at + 1 < arguments.size()) {
        // Stepping `at` on keeps WHEN from being read again as a name or an option: "--colour
        // always b" leaves one name, b.
        when = arguments[++at];
      } else {
        return Wrong("--colour takes auto, always or never, and none is given");
      }
      if (!ReadColorChoice(when, options.color)) {
        return Wrong("--colour takes auto, always or never, not '" + std::string(when) + "'");
      }
      colorGiven = true;
    } else {
      return Wrong("unknown option '" + std::string(argument) + "'");
    }
  }
  // These checks wait for the end of the loop, so that a later --help or unknown option comes
  // before them. A missing name is reported before a clash with --html.
  if (names.empty()) {
    return Wrong("no bulletin named");
  }
  if (names.size() > 1) {
    return Wrong("one bulletin at a time, not " + std::to_string(names.size()));
  }
  // Needs the flag, since `color` alone can't tell: "--colour=auto" leaves it at its default.
  if (html && colorGiven) {
    return Wrong("--html always has its colours: it takes no --plain or --colour");
  }
  options.action = html ? ViewAction::Page : ViewAction::Show;
  options.bulletin = std::string(names.front());
  return options;
}

bool ColorWanted(ColorChoice choice, const platform::TerminalUse& terminal) {
  switch (choice) {
    case ColorChoice::Always:
      return true;
    case ColorChoice::Never:
      return false;
    case ColorChoice::Auto:
      break;
  }
  // Reached for Auto alone; the other choices return without a look at the terminal.
  return terminal.color;
}

std::string UsageText() {
  std::string usage(kSynopsis);
  usage +=
      "\n"
      "Shows an Ostrel bulletin as a caller sees it: colour codes as colours, control words\n"
      "left out, code page 437 as UTF-8, and a line longer than 80 columns going on in the\n"
      "next row, as on the caller's screen. A BULLETIN of \"-\" is standard input.\n"
      "\n"
      "  --colour=WHEN  colours on the terminal: auto (the default: when standard output is\n"
      "                 a terminal, NO_COLOR is unset or empty and TERM is not \"dumb\"),\n"
      "                 always or never; --colour WHEN and --color[=]WHEN are the same\n"
      "  --plain        the same as --colour=never\n"
      "  --html         the bulletin as one self-contained web page instead\n"
      "  -h, --help     this help\n"
      "  --version      the program's version and the bulletin format's\n"
      "  --             ends the options: a BULLETIN that starts with \"-\" may follow\n"
      "\n"
      "Exit status: 0 shown, 1 the bulletin could not be read or the output not written,\n"
      "2 wrong arguments.\n";
  return usage;
}

std::string VersionText() {
  return "wendrop-view " + std::string(kReleaseVersion) + " (bulletin format " +
         std::string(kVersionText) + ")\n";
}

std::string ProblemText(std::string_view problem) {
  return "wendrop-view: " + platform::VisibleName(problem) + "\n" + std::string(kSynopsis) +
         "Try 'wendrop-view --help' for more.\n";
}

}  // namespace wendrop::viewer
