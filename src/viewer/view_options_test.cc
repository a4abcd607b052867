/*
 * Hands argument lists to ParseViewOptions and checks the fields of what comes back, without
 * running the program or opening a bulletin. Most cases sit in tables, one row for each list,
 * covering options before and after the name, both spellings of the colour option and the wording
 * of mistakes. ColorWanted gets made-up terminals, and the printed texts are compared with
 * literals, so a change of wording has to be made here as well.
 */
#include "viewer/view_options.h"

#include <gtest/gtest.h>

#include <string>

#include "release_version.h"

namespace wendrop::viewer {

namespace {

// The views passed in are of string literals, which outlast the call.
ViewOptions Parse(std::vector<std::string_view> arguments) {
  return ParseViewOptions(arguments);
}

TEST(ViewOptions, ABulletinAloneIsShownInColorsAsTheOutputAllows) {
  const ViewOptions options = Parse({"CALLERS.BBS"});
  EXPECT_EQ(ViewAction::Show, options.action);
  EXPECT_EQ(ColorChoice::Auto, options.color);
  EXPECT_EQ("CALLERS.BBS", options.bulletin);
}

// Each colour option overwrites the one before: "--plain" and then "--colour=always" gives Always.
// The row ending in "--colour", "auto" shows that auto also undoes an earlier --plain, and doesn't
// just leave the choice alone.
TEST(ViewOptions, ColorOptionsAndTheLastOneCounts) {
  const struct {
    std::vector<std::string_view> arguments;
    ColorChoice color;
  } cases[] = {
      {{"--plain", "b"}, ColorChoice::Never},
      {{"b", "--plain"}, ColorChoice::Never},
      {{"--colour=never", "b"}, ColorChoice::Never},
      {{"--colour=always", "b"}, ColorChoice::Always},
      {{"--color=always", "b"}, ColorChoice::Always},
      {{"--colour=auto", "b"}, ColorChoice::Auto},
      {{"--plain", "--colour=always", "b"}, ColorChoice::Always},
      {{"--colour=always", "b", "--plain"}, ColorChoice::Never},
      {{"--colour", "always", "b"}, ColorChoice::Always},
      {{"b", "--color", "never"}, ColorChoice::Never},
      {{"--plain", "b", "--colour", "auto"}, ColorChoice::Auto},
  };
  for (const auto& c : cases) {
    // Several rows start with the same argument, so the count helps to tell them apart.
    SCOPED_TRACE(testing::Message() << c.arguments.front() << ", " << c.arguments.size());
    const ViewOptions options = Parse(c.arguments);
    EXPECT_EQ(ViewAction::Show, options.action);
    EXPECT_EQ(c.color, options.color);
    // Checked for every row, as a WHEN standing as its own argument must not be taken for the
    // bulletin's name.
    EXPECT_EQ("b", options.bulletin);
  }
}

TEST(ViewOptions, HtmlMakesThePage) {
  const ViewOptions options = Parse({"--html", "CALLERS.BBS"});
  EXPECT_EQ(ViewAction::Page, options.action);
  EXPECT_EQ("CALLERS.BBS", options.bulletin);
  // The option works after the name too.
  EXPECT_EQ(ViewAction::Page, Parse({"b", "--html"}).action);
}

TEST(ViewOptions, HelpAndVersionEndTheReading) {
  EXPECT_EQ(ViewAction::Help, Parse({"--help"}).action);
  EXPECT_EQ(ViewAction::Help, Parse({"-h"}).action);
  // Two names would be a mistake, but names are counted only after the last argument, and "-h"
  // returns before that. "--bad" is never reached.
  EXPECT_EQ(ViewAction::Help, Parse({"a", "b", "--plain", "-h", "--bad"}).action);
  EXPECT_EQ(ViewAction::Version, Parse({"--version"}).action);
  // Whichever comes first decides, here and in the next line, where the unknown option is met
  // before the help.
  EXPECT_EQ(ViewAction::Version, Parse({"--version", "--help"}).action);
  EXPECT_EQ(ViewAction::Wrong, Parse({"--bad", "--help"}).action);
}

TEST(ViewOptions, DoubleDashEndsTheOptions) {
  // "--plain" stands before "--" and still counts; "--help" stands after it and is a plain name.
  const ViewOptions options = Parse({"--plain", "--", "--help"});
  EXPECT_EQ(ViewAction::Show, options.action);
  EXPECT_EQ(ColorChoice::Never, options.color);
  EXPECT_EQ("--help", options.bulletin);
  EXPECT_EQ("-", Parse({"-"}).bulletin);
  // The first "--" ends the options and the second is the bulletin.
  EXPECT_EQ("--", Parse({"--", "--"}).bulletin);
}

// In "--colour b" the b is used up as WHEN, so the complaint is about b and not about a missing
// name. "a -- b" still counts two names, and messages say --colour even where --color was typed.
// --html refuses "--colour=auto" although auto is the default, because giving the option at all is
// the mistake.
TEST(ViewOptions, MistakesAreSaid) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* problem;
  } cases[] = {
      {{}, "no bulletin named"},
      {{"--plain"}, "no bulletin named"},
      {{"--"}, "no bulletin named"},
      {{"a", "b"}, "one bulletin at a time, not 2"},
      {{"a", "--", "b"}, "one bulletin at a time, not 2"},
      {{"--colour", "b"}, "--colour takes auto, always or never, not 'b'"},
      {{"--colour", "--plain", "b"}, "--colour takes auto, always or never, not '--plain'"},
      {{"b", "--colour"}, "--colour takes auto, always or never, and none is given"},
      {{"b", "--color"}, "--colour takes auto, always or never, and none is given"},
      {{"--colour=", "b"}, "--colour takes auto, always or never, not ''"},
      {{"--colours=always", "b"}, "unknown option '--colours=always'"},
      {{"--color=yes", "b"}, "--colour takes auto, always or never, not 'yes'"},
      {{"-x", "b"}, "unknown option '-x'"},
      {{"--HTML", "b"}, "unknown option '--HTML'"},
      {{"--html", "--plain", "b"},
       "--html always has its colours: it takes no --plain or --colour"},
      {{"--colour=never", "--html", "b"},
       "--html always has its colours: it takes no --plain or --colour"},
      {{"--html", "--colour=auto", "b"},
       "--html always has its colours: it takes no --plain or --colour"},
      {{"--html", "b", "--color", "auto"},
       "--html always has its colours: it takes no --plain or --colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    const ViewOptions options = Parse(c.arguments);
    EXPECT_EQ(ViewAction::Wrong, options.action);
    // `problem` is the bare sentence; the program's name and the usage are added by ProblemText.
    EXPECT_EQ(c.problem, options.problem);
  }
}

// Auto follows the terminal's use; always and never override it either way.
TEST(ViewOptions, ColourChoiceStandsOverTheTerminal) {
  // `live` is set opposite to `color` in both, so a choice made by the wrong field would fail.
  const platform::TerminalUse colored{.live = false, .color = true};
  const platform::TerminalUse plain{.live = true, .color = false};
  EXPECT_TRUE(ColorWanted(ColorChoice::Auto, colored));
  EXPECT_FALSE(ColorWanted(ColorChoice::Auto, plain));
  // Always and Never each get the terminal that would give the opposite answer under Auto.
  EXPECT_TRUE(ColorWanted(ColorChoice::Always, plain));
  EXPECT_FALSE(ColorWanted(ColorChoice::Never, colored));
}

TEST(ViewOptions, TheTexts) {
  // The release is written out here, so this line has to change with kReleaseVersion; the next
  // check takes the constant and holds only the wording around it.
  EXPECT_EQ("wendrop-view 1.3.0 (bulletin format 1.02)\n", VersionText());
  EXPECT_EQ("wendrop-view " + std::string(kReleaseVersion) + " (bulletin format 1.02)\n",
            VersionText());
  // Only the start of the help is fixed here, position 0 being the beginning of the text.
  EXPECT_EQ(0u, UsageText().find("Usage: wendrop-view [--plain | --colour=WHEN] [--] BULLETIN\n"));
  // The whole message in order: the problem, the three usage lines, the hint.
  EXPECT_EQ(
      "wendrop-view: no bulletin named\n"
      "Usage: wendrop-view [--plain | --colour=WHEN] [--] BULLETIN\n"
      "       wendrop-view --html [--] BULLETIN\n"
      "       wendrop-view -h | --help | --version\n"
      "Try 'wendrop-view --help' for more.\n",
      ProblemText("no bulletin named"));
}

}  // namespace

}  // namespace wendrop::viewer
