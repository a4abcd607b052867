#include "viewer/bulletin_view.h"

#include <string>

#include "release_version.h"
#include "test_support.h"
#include "viewer/bulletin_page.h"
#include "viewer/render_test_support.h"

namespace wendrop::viewer {

namespace {

// The box bytes become ╔ ══ ╗ and ║. "@X0a" has a lower-case digit on purpose: both cases are
// read.
constexpr char kBulletin[] =
    "@CLS@@MOREON@@X0F\xC9\xCD\xCD\xBB\r\n"
    " @X0EOstrel Callers\r\n"
    "\xBA @X0aNo callers yet today!\r\n"
    "@PAUSE@\r\n";

// The view sets light grey on black first and resets at the end. A colour lasts past a line end,
// so "║" is still in the yellow of "@X0E". The line holding "@PAUSE@" alone vanishes together with
// its line end.
TEST(BulletinView, ColorCodesBecomeTerminalColors) {
  EXPECT_EQ(
      "\x1b[37;40m"
      "\x1b[97;40m╔══╗\n"
      " \x1b[93;40mOstrel Callers\n"
      "║ \x1b[92;40mNo callers yet today!\n"
      "\x1b[0m",
      RenderBulletin(kBulletin, ViewForm::Color));
}

TEST(BulletinView, PlainFormShowsTheTextAlone) {
  EXPECT_EQ("╔══╗\n Ostrel Callers\n║ No callers yet today!\n",
            RenderBulletin(kBulletin, ViewForm::Plain));
}

// The first digit is the background, the second the text. PC colours count blue as 1 and red as 4,
// terminals the other way round, so the digits can't just be added to 40 and 30: "@X47" gives 41
// and 37. Text colours from 8 up go to 90 and above, while a background loses its high bit, 9
// becoming 1.
TEST(BulletinView, EachCodeTakesItsPcColors) {
  const struct {
    const char* code;
    const char* sequence;
  } cases[] = {
      {"@X0F", "\x1b[97;40m"},  // bright white on black
      {"@X47", "\x1b[37;41m"},  // light grey on red
      {"@X36", "\x1b[33;46m"},  // brown on cyan
      {"@X9C", "\x1b[91;44m"},  // light red on blue: a background of 9 is blue
      {"@Xe1", "\x1b[34;43m"},  // blue on brown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(std::string("\x1b[37;40m") + c.sequence + "x\x1b[0m",
              RenderBulletin(std::string(c.code) + "x", ViewForm::Color));
  }
}

// A code needs a capital X and two hex digits, a control word its closing "@". In "@X@X1F!" the
// first "@X" fails at the next "@", which must still be able to start a code: "@X" stays and
// "@X1F" goes. After "go", "@PAUSE@" is dropped but the line end is kept.
TEST(BulletinView, WhatIsNoCodeStaysText) {
  const struct {
    const char* bulletin;
    const char* shown;
  } cases[] = {
      {"@X0", "@X0"},
      {"@XG1 @X1G", "@XG1 @X1G"},
      {"@x0F", "@x0F"},
      {"@X@X1F!", "@X!"},
      {"mail@X", "mail@X"},
      {"@CLS @PAUSE", "@CLS @PAUSE"},
      {"go@PAUSE@\r\n", "go\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bulletin);
    EXPECT_EQ(c.shown, RenderBulletin(c.bulletin, ViewForm::Plain));
  }
}

TEST(BulletinView, ColorsAreResetHoweverTheBulletinEnds) {
  // In a colour without a final line end, and with the last line's colour still in force.
  EXPECT_EQ("\x1b[37;40m\x1b[97;44mcut\x1b[0m", RenderBulletin("@X1Fcut", ViewForm::Color));
  EXPECT_EQ("\x1b[37;40m\x1b[91;46mend\n\x1b[0m", RenderBulletin("@X3Cend\r\n", ViewForm::Color));
  // Start and reset are written even when there is nothing between them.
  EXPECT_EQ("\x1b[37;40m\x1b[0m", RenderBulletin("", ViewForm::Color));
  // A code cut off by the end of the bulletin comes out as text and is not lost.
  EXPECT_EQ("\x1b[37;40m@X1\x1b[0m", RenderBulletin("@X1", ViewForm::Color));
}

// CR ends a line with or without LF, but LF alone is a glyph, ◙. So "d\r\r\n" is the end of d's
// line and then one empty line, and the closing "@PAUSE@" adds nothing.
TEST(BulletinView, CarriageReturnsEndLines) {
  EXPECT_EQ("a\nb\nc◙d\n\n", RenderBulletin("a\rb\r\nc\nd\r\r\n@PAUSE@", ViewForm::Plain));
}

// The row breaks when an 81st glyph arrives, not once the 80th is written. With 79 x's, "a" fills
// the row across "@CLS@" and "b" opens the next one.
TEST(BulletinView, ALineLongerThanTheScreenGoesOnInTheNextRow) {
  const std::string eighty(80, 'x');
  const std::string seventyNine(79, 'x');
  const struct {
    std::string bulletin;
    std::string shown;
  } cases[] = {
      {eighty + "y\r\n", eighty + "\ny\n"},
      {eighty + "\r\nz", eighty + "\nz"},  // a full row ends with its line, no empty row
      {eighty + eighty + "!", eighty + "\n" + eighty + "\n!"},
      {"@X1F" + seventyNine + "@CLS@a@X0Eb\rc", seventyNine + "a\nb\nc"},  // codes take no cell
      {seventyNine + "\xDB\xDB", seventyNine + "█\n█"},                    // a cell is a glyph
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(c.shown, RenderBulletin(c.bulletin, ViewForm::Plain));
  }
  // The colours go on in the next row, and a code just at the edge goes with what follows it.
  EXPECT_EQ("\x1b[37;40m\x1b[93;44m" + eighty + "\x1b[97;41m\ny\x1b[0m",
            RenderBulletin("@X1E" + eighty + "@X4Fy", ViewForm::Color));
}

// The terminal's rows are the page's: what the page's rows hold, its markup taken out.
TEST(BulletinView, RowsAreThoseOfThePage) {
  // The bulletins hold no "<", ">" or "&", since the loop below takes out tags but decodes no
  // entities.
  const std::string eighty(80, '-');
  for (const std::string& bulletin :
       {eighty + eighty + "@X1Fab\r\n" + eighty + "\r\n@PAUSE@\r\n", "@X0E" + eighty + "@X1F",
        std::string(81, '=') + "\r" + std::string(159, '+') + "@MOREON@" + eighty}) {
    SCOPED_TRACE(bulletin);
    std::string rows = RenderBulletinPage(bulletin, "b");
    // 6 is the length of "<pre>\n", whose line end belongs to the page and not to the first row.
    rows = rows.substr(rows.find("<pre>\n") + 6);
    rows.erase(rows.find("</pre>"));
    // The search goes on from the same place, as the next tag may have moved there when this one
    // was erased.
    for (std::size_t tag = rows.find('<'); tag != std::string::npos; tag = rows.find('<', tag)) {
      rows.erase(tag, rows.find('>', tag) + 1 - tag);
    }
    EXPECT_EQ(rows, RenderBulletin(bulletin, ViewForm::Plain));
  }
}

using ViewerProgramTest = TempDirTest;

// Status 2 is settled from the arguments before a file is opened. "--colour absent.bbs" takes the
// name as its WHEN and gives 2, while "--colour always absent.bbs" gets as far as the missing file
// and gives 1.
TEST_F(ViewerProgramTest, MissingFileIsExit1AndBadArgumentsExit2) {
  MakeHostDirectory("display");
  const struct {
    std::vector<std::string> arguments;
    int exitStatus;
  } cases[] = {
      {{"absent.bbs"}, 1},
      {{"--plain", "absent.bbs"}, 1},
      {{"--html", "absent.bbs"}, 1},
      {{"display"}, 1},
      {{}, 2},
      {{"--plain"}, 2},
      {{"--colour", "absent.bbs"}, 2},
      {{"--colour", "always", "absent.bbs"}, 1},
      {{"--html", "--colour=auto", "absent.bbs"}, 2},
      {{"--html", "--color", "auto", "absent.bbs"}, 2},
      {{"--colour=sometimes", "absent.bbs"}, 2},
      {{"--html", "--plain", "absent.bbs"}, 2},
      {{"-x", "absent.bbs"}, 2},
      {{"a", "b"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arguments.size() << " arguments, exit " << c.exitStatus);
    const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, c.arguments);
    EXPECT_EQ(c.exitStatus, run.exitStatus);
    // Messages go to standard error, and with --html not even the page's head is written before
    // the first block is read.
    EXPECT_EQ("", run.output);
  }
}

TEST_F(ViewerProgramTest, HelpAndVersionGoToStandardOutputWithExit0) {
  for (const char* option : {"-h", "--help"}) {
    SCOPED_TRACE(option);
    const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, {option});
    EXPECT_EQ(0, run.exitStatus);
    // Position 0 means that the output starts with this text; text found later or not at all
    // fails.
    EXPECT_EQ(0u, run.output.find("Usage: wendrop-view"));
  }
  const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, {"--version"});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(0u, run.output.find("wendrop-view " + std::string(kReleaseVersion) +
                                " (bulletin format 1.02)"));
}

}  // namespace

}  // namespace wendrop::viewer
