// The viewer's output, byte for byte. Linux only: the viewer writes through the C library's
// standard output, which Windows opens in text mode (LF going out as CR LF), and its colours
// are control sequences for a terminal.

#include "viewer/bulletin_view.h"

#include "test_support.h"

namespace wendrop::viewer {

namespace {

constexpr char kBulletin[] =
    "@CLS@@MOREON@@X0F\xC9\xCD\xCD\xBB\r\n"
    " @X0EOstrel Callers\r\n"
    "\xBA @X0aNo callers yet today!\r\n"
    "@PAUSE@\r\n";

using ViewerProgramTest = TempDirTest;

TEST_F(ViewerProgramTest, ShowsTheBulletinNamed) {
  WriteHostFile("today.bbs", kBulletin);
  const ProgramRun run = RunProgram(WENDROP_VIEWER_BINARY, {"--plain", "today.bbs"});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ("╔══╗\n Ostrel Callers\n║ No callers yet today!\n", run.output);
  EXPECT_EQ(RenderBulletin(kBulletin, ViewForm::Colour),
            RunProgram(WENDROP_VIEWER_BINARY, {"today.bbs"}).output);
}

}  // namespace

}  // namespace wendrop::viewer
