// The viewer's output, byte for byte. Linux only: the viewer writes through the C library's
// standard output, which Windows opens in text mode (LF going out as CR LF), and its colours
// are control sequences for a terminal.

#include "viewer/bulletin_view.h"

#include <string>

#include "host/files.h"
#include "release_version.h"
#include "test_support.h"
#include "viewer/bulletin_page.h"
#include "viewer/render_test_support.h"
#include "viewer/view_options.h"

namespace wendrop::viewer {

namespace {

constexpr char kBulletin[] =
    "@CLS@@MOREON@@X0F\xC9\xCD\xCD\xBB\r\n"
    " @X0EOstrel Callers\r\n"
    "\xBA @X0aNo callers yet today!\r\n"
    "@PAUSE@\r\n";

// Runs a shell command line, to see standard error or send standard output elsewhere.
ProgramRun RunShell(const std::string& commandLine,
                    const std::vector<std::string>& environment = {}) {
  return RunProgram("/bin/sh", {"-c", commandLine}, {.environment = environment});
}

std::string Viewer() {
  return std::string("'") + WENDROP_VIEWER_BINARY + "'";
}

using ViewerProgramTest = TempDirTest;

TEST_F(ViewerProgramTest, ShowsTheBulletinNamed) {
  WriteHostFile("today.bbs", kBulletin);
  const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, {"--plain", "today.bbs"});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ("╔══╗\n Ostrel Callers\n║ No callers yet today!\n", run.output);
  EXPECT_EQ(RenderBulletin(kBulletin, ViewForm::Color),
            RunProgram(WENDROP_VIEWER_BINARY, {"--colour=always", "today.bbs"}).output);
}

TEST_F(ViewerProgramTest, ColorsOnlyForATerminalUnlessAsked) {
  WriteHostFile("today.bbs", kBulletin);
  const std::string plain = RenderBulletin(kBulletin, ViewForm::Plain);
  const std::string color = RenderBulletin(kBulletin, ViewForm::Color);
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    const std::string& shown;
  } cases[] = {
      // Standard output is a pipe here, so auto means no colours.
      {{"today.bbs"}, {}, plain},
      {{"--colour=auto", "today.bbs"}, {"TERM=xterm"}, plain},
      {{"--colour=always", "today.bbs"}, {"NO_COLOR=1", "TERM=dumb"}, color},
      {{"--color=always", "today.bbs"}, {}, color},
      {{"--colour", "always", "today.bbs"}, {}, color},
      {{"today.bbs", "--color", "never"}, {}, plain},
      {{"--colour=never", "today.bbs"}, {}, plain},
      {{"--plain", "today.bbs"}, {}, plain},
      {{"--plain", "--colour=always", "today.bbs"}, {}, color},
      {{"today.bbs", "--colour=always", "--plain"}, {}, plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.arguments.front() << ", " << c.arguments.size() << " arguments");
    const ProgramRun run =
        RunProgram(WENDROP_VIEWER_BINARY, c.arguments, {.environment = c.environment});
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(c.shown, run.output);
  }
}

// On a terminal, auto looks at NO_COLOR, spelt so, and at TERM.
TEST_F(ViewerProgramTest, OnATerminalAutoHeedsNoColorAndADumbTerminal) {
  WriteHostFile("today.bbs", kBulletin);
  const std::string plain = RenderBulletin(kBulletin, ViewForm::Plain);
  const std::string color = RenderBulletin(kBulletin, ViewForm::Color);
  const struct {
    std::vector<std::string> environment;
    const std::string& shown;
  } cases[] = {
      {{"NO_COLOR=", "TERM=xterm"}, color},
      {{"NO_COLOR=1", "TERM=xterm"}, plain},
      {{"NO_COLOR=", "NO_COLOUR=1", "TERM=xterm"}, color},
      {{"NO_COLOR=", "TERM=dumb"}, plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.environment.back() << ", " << c.environment.size());
    const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, {"today.bbs"},
                                      {.environment = c.environment, .outputOnTerminal = true});
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(c.shown, run.output);
  }
}

TEST_F(ViewerProgramTest, DoubleDashEndsTheOptions) {
  WriteHostFile("--plain", "@X0Fdash");
  const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, {"--plain", "--", "--plain"});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ("dash", run.output);
}

TEST_F(ViewerProgramTest, HelpAndVersionAreTheirTexts) {
  EXPECT_EQ(UsageText(), RunProgram(WENDROP_VIEWER_BINARY, {"--help"}).output);
  EXPECT_EQ(UsageText(), RunProgram(WENDROP_VIEWER_BINARY, {"--plain", "-h", "--bad"}).output);
  EXPECT_EQ("wendrop-view " + std::string(kReleaseVersion) + " (bulletin format 1.02)\n",
            RunProgram(WENDROP_VIEWER_BINARY, {"--version"}).output);
}

// "-" reads standard input to its end, a pipe or a file; a FIFO is read once a writer opens it.
TEST_F(ViewerProgramTest, DashReadsStandardInputAndAFifoIsReadToItsEnd) {
  WriteHostFile("today.bbs", kBulletin);
  ASSERT_EQ(0, RunShell("mkfifo fifo.bbs").exitStatus);
  const struct {
    const char* commandLine;
    std::string shown;
  } cases[] = {
      {"cat today.bbs | $V --plain -", RenderBulletin(kBulletin, ViewForm::Plain)},
      {"cat today.bbs | $V --colour=always -- -", RenderBulletin(kBulletin, ViewForm::Color)},
      {"$V --html - <today.bbs", RenderBulletinPage(kBulletin, "standard input")},
      {"(sleep 0.2; cat today.bbs >fifo.bbs) & $V --plain fifo.bbs",
       RenderBulletin(kBulletin, ViewForm::Plain)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const ProgramRun run = RunShell(std::string("V=") + Viewer() + "; " + c.commandLine);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(c.shown, run.output);
  }
}

TEST_F(ViewerProgramTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  MakeHostDirectory("display");
  const ProgramRun missing = RunShell(Viewer() + " missing.bbs 2>&1");
  EXPECT_EQ(1, missing.exitStatus);
  EXPECT_EQ("wendrop-view: missing.bbs: No such file or directory\n", missing.output);
  const ProgramRun directory = RunShell(Viewer() + " --html display 2>&1");
  EXPECT_EQ(1, directory.exitStatus);
  EXPECT_EQ("wendrop-view: display: Is a directory\n", directory.output);
  const ProgramRun input = RunShell(Viewer() + " - <display 2>&1");
  EXPECT_EQ(1, input.exitStatus);
  EXPECT_EQ("wendrop-view: standard input: Is a directory\n", input.output);
}

// A bulletin the host refuses to read on after the first block of 64 KiB, as a disk that
// fails part way: what the blocks before showed stays shown, and the refusal is named with
// exit 1. The test's own memory, read up to a page that is not mapped, stands in for the disk.
TEST_F(ViewerProgramTest, AReadRefusedAfterTheFirstBlockIsExit1AfterTheBlocksBefore) {
  std::string firstBlock;
  while (firstBlock.size() < 64 * 1024) {
    firstBlock += "@X0E" + std::string(58, 'x') + "\r\n";
  }
  ASSERT_EQ(64u * 1024, firstBlock.size());
  const std::string rest = "@X0Fthe rest of the bulletin, never read\r\n";
  WriteHostFile("refusing.bbs", "");
  host::Handle input = -1;
  std::string hostPath;
  ASSERT_EQ(0,
            host::Open("refusing.bbs", host::Access::ReadOnly, host::Create::No, input, hostPath));
  const RefusingReads refusing(input, firstBlock + rest);
  const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, {"--plain", "-"}, {.input = input});
  host::Close(input);
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ("wendrop-view: standard input: Input/output error\n", run.error);
  EXPECT_TRUE(run.output == RenderBulletin(firstBlock, ViewForm::Plain))
      << run.output.size() << " bytes, not " << RenderBulletin(firstBlock, ViewForm::Plain).size();
}

// A name holding control sequences or invalid UTF-8 reaches neither the terminal nor the page
// as it is.
TEST_F(ViewerProgramTest, NamesAreShownInAVisibleForm) {
  WriteHostFile("\x1b[2J\xFF.bbs", "x");
  const struct {
    const char* commandLine;
    const char* shown;
  } cases[] = {
      {"$V \"$(printf 'a\\033]0;x\\007.bbs')\" 2>&1",
       "wendrop-view: a\\x1b]0;x\\x07.bbs: No such file or directory\n"},
      {"$V --colour=\"$(printf '\\033[31m')\" x 2>&1 | head -n 1",
       "wendrop-view: --colour takes auto, always or never, not '\\x1b[31m'\n"},
      {"$V \"$(printf -- '--\\033[2J')\" x 2>&1 | head -n 1",
       "wendrop-view: unknown option '--\\x1b[2J'\n"},
      {"$V --html \"$(printf '\\033[2J\\377.bbs')\" | grep title",
       "<title>\\x1b[2J\\xff.bbs</title>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(c.shown, RunShell(std::string("V=") + Viewer() + "; " + c.commandLine).output);
  }
}

TEST_F(ViewerProgramTest, WrongArgumentsSayWhatIsWrongOnStandardError) {
  const ProgramRun run = RunShell(Viewer() + " --colour=sometimes x.bbs 2>&1 >/dev/null");
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(ProblemText("--colour takes auto, always or never, not 'sometimes'"), run.output);
}

// A full disk, or a standard output the viewer was started without (the null device stands in
// its place, so nothing else can take its number), is no success: as cat does, the viewer says
// so and exits 1.
TEST_F(ViewerProgramTest, AFailedWriteIsExit1WithTheReason) {
  WriteHostFile("today.bbs", kBulletin);
  const struct {
    const char* redirection;
    const char* reason;
  } outputs[] = {
      {">/dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const auto& output : outputs) {
    for (const char* arguments : {"today.bbs", "--html today.bbs", "--help", "--version"}) {
      SCOPED_TRACE(std::string(arguments) + " " + output.redirection);
      const ProgramRun run = RunShell(Viewer() + " " + arguments + " 2>&1 " + output.redirection);
      EXPECT_EQ(1, run.exitStatus);
      EXPECT_EQ(
          std::string("wendrop-view: cannot write to standard output: ") + output.reason + "\n",
          run.output);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// The address space a run may take, in KiB: more than twice what the viewer needs, and less than
// a bulletin of 4 MB takes held whole with what it shows. AddressSanitizer reserves terabytes up
// front, so a run under it has no such limit, and there a bulletin of 16 blocks does, which it
// shows in a few seconds.
const std::string kMemoryLimit = kUnderAddressSanitizer ? "" : "ulimit -v 16384; ";
constexpr std::size_t kLargeBulletinBlocks = kUnderAddressSanitizer ? 16 : 61;

// A bulletin is read and written in blocks: one of 4 MB is shown within a few MiB, and shown
// whole. Its 61 bytes repeated put a block's edge, 64 KiB from the last, at each of their places
// in turn: within each colour code, control word, CR LF and line of "@PAUSE@".
TEST_F(ViewerProgramTest, ABulletinLargerThanTheMemoryAllowedIsShownWhole) {
  const std::string pattern =
      "@X1Fab@MOREON@c\r\n@PAUSE@\r\nd@X9ce@CLS@\r@X@X0E" + std::string(15, '\xDB') + "\r\n";
  ASSERT_EQ(61u, pattern.size());
  std::string bulletin;
  while (bulletin.size() < kLargeBulletinBlocks * 64 * 1024 + 4096) {
    bulletin += pattern;
  }
  WriteHostFile("large.bbs", bulletin);
  const struct {
    const char* option;
    std::string shown;
  } cases[] = {
      {"--plain", RenderBulletin(bulletin, ViewForm::Plain)},
      {"--colour=always", RenderBulletin(bulletin, ViewForm::Color)},
      {"--html", RenderBulletinPage(bulletin, "large.bbs")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const ProgramRun run =
        RunShell(kMemoryLimit + "exec " + Viewer() + " " + c.option + " large.bbs");
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_TRUE(run.output == c.shown) << run.output.size() << " bytes, not " << c.shown.size();
  }
}

TEST_F(ViewerProgramTest, HtmlWritesThePageOfTheBulletin) {
  WriteHostFile("today.bbs", kBulletin);
  const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, {"--html", "today.bbs"});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(RenderBulletinPage(kBulletin, "today.bbs"), run.output);
}

}  // namespace

}  // namespace wendrop::viewer
