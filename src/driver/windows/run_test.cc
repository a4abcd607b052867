// End-to-end on Windows: the built program on a scratch copy of the example board, whose setup
// file names the host directory by its native drive-letter path, upper-cased over the tree's
// lower-case names. The program reads the real clock; its date and time texts are checked
// against the clock's readings around the run.

#include <filesystem>

#include "test_support.h"

namespace wendrop::driver {

namespace {

constexpr char kBulletin[] = "c/ostrel/display/CALLERS.BBS";

std::string BoxRow(char left, char right) {
  return Utf8(left + std::string(78, '\xcd') + right) + "\n";
}

std::string BannerRows() {
  return BoxRow('\xc9', '\xbb') + Utf8("\xba") + std::string(12, ' ') +
         "Wendrop - The Ostrel Callers Log Bulletin - v1.02" + std::string(17, ' ') + Utf8("\xba") +
         "\n" + BoxRow('\xc8', '\xbc') + "\n";
}

std::string UpperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class ProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const std::filesystem::path examples = std::filesystem::path(WENDROP_SOURCE_DIR) / "examples";
    std::filesystem::copy(examples / "c", "c", std::filesystem::copy_options::recursive);
    const std::string setup = ReadHostFile((examples / "wendrop.cfg").string());
    WriteHostFile("wendrop.cfg",
                  Replaced(setup, "Ostrel=C:\\Ostrel\r\n", "Ostrel=" + Root() + "\\C\\OSTREL\r\n"));
  }

  ProgramRun Run() { return RunProgram(WENDROP_BINARY, {"wendrop.cfg"}); }
};

}  // namespace

TEST_F(ProgramTest, ExampleBoardGivesItsBulletinAndScreen) {
  const ProgramRun run = Run();
  EXPECT_EQ(0, run.exitStatus);
  const std::string expected =
      ReadHostFile(std::string(WENDROP_SOURCE_DIR) + "/src/driver/testdata/example.bbs");
  EXPECT_EQ(expected, WithExampleStamps(ReadHostFile(kBulletin), expected, run));
  const std::string closingFrame = BoxRow('\xc9', '\xbb') + Utf8("\xba") + std::string(9, ' ') +
                                   "The list is rebuilt after every call - thanks for calling!" +
                                   std::string(11, ' ') + Utf8("\xba") + "\n" +
                                   BoxRow('\xc8', '\xbc');
  EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:  23\n" +
                std::string(24, ' ') + "Writing Output File CALLERS.BBS\n\n" + closingFrame,
            run.output);
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  EXPECT_EQ("", run.error);
}

TEST_F(ProgramTest, ReadOnlyBulletinIsFault75AndStaysAsItWas) {
  WriteHostFile(kBulletin, "yesterday's bulletin");
  MakeReadOnly(kBulletin);
  const ProgramRun run = Run();
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:\n\n\n" +
                "Wendrop has exited with an error.\n" +
                "Please check your setup or contact the author for help.\n",
            run.output);
  EXPECT_EQ("yesterday's bulletin", ReadHostFile(kBulletin));
  const std::string log = ReadHostFile("WENDROP.ERR");
  const std::string entry = log.substr(log.rfind("\r\n", log.size() - 3) + 2);
  const std::string start =
      std::string(kExampleDate) + "  " + kExampleTime + "    Error 75 at address ";
  EXPECT_EQ(start, WithExampleStamps(entry.substr(0, start.size()), start, run)) << log;
  // The host path is the name the program gave the system, upper-cased as DOS names are.
  EXPECT_EQ("wendrop: bulletin " + UpperCased(Root()) +
                "\\C\\OSTREL\\DISPLAY\\CALLERS.BBS: a read-only file, which wendrop never "
                "writes or deletes (fault 75)\n",
            run.error);
}

// Another node's host holds a file of the run a moment: shows the bulletin, sharing it for
// reading alone, or writes the callers log, sharing it not at all. The run waits for it to let
// go and writes the bulletin as ever.
TEST_F(ProgramTest, AFileAnotherNodeHoldsAMomentIsWaitedFor) {
  const struct {
    const char* path;
    bool sharesReading;
  } cases[] = {
      {kBulletin, true},
      {"c/ostrel/mwork/callers.log", false},
  };
  const std::string expected =
      ReadHostFile(std::string(WENDROP_SOURCE_DIR) + "/src/driver/testdata/example.bbs");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    WriteHostFile(kBulletin, "the bulletin the other node shows\r\n");
    ProgramRun run;
    {
      const HeldOpen holder(c.path, c.sharesReading, 1000);
      run = Run();
    }
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ("", run.error);
    EXPECT_EQ(expected, WithExampleStamps(ReadHostFile(kBulletin), expected, run));
  }
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

// The system's own words for its refusal, which differ from one Windows to another (and under
// Wine), without their full stop; and the missing file's name as given.
TEST_F(ProgramTest, MissingCallersLogIsNamedWithTheSystemsReason) {
  std::filesystem::remove("c/ostrel/mwork/callers.log");
  const ProgramRun run = Run();
  EXPECT_EQ(2, run.exitStatus);
  const std::string reason = MissingFileReason();
  ASSERT_FALSE(reason.empty());
  EXPECT_NE('.', reason.back());
  EXPECT_EQ("wendrop: callers log " + UpperCased(Root()) +
                "\\C\\OSTREL\\MWORK\\callers.log: " + reason + " (fault 53)\n",
            run.error);
}

// The setup file's name is the command line's tail as typed, inner blanks and all, after a
// program name that is quoted because it holds a blank.
TEST_F(ProgramTest, CommandTailKeepsItsBlanksAsTyped) {
  WriteHostFile("my  setup.cfg", "TEXT=CALLERS.BBS\r\n");
  std::filesystem::copy_file(WENDROP_BINARY, "wen drop.exe");
  const ProgramRun run = RunProgram(Root() + "\\wen drop.exe", {"  my  setup.cfg"});
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_NE(std::string::npos, run.output.find("\nOSTREL is not defined in MY  SETUP.CFG\n"))
      << run.output;
  EXPECT_EQ(
      "wendrop: MY  SETUP.CFG: OSTREL is not defined; add an OSTREL= line naming the "
      "host's directory\n",
      run.error);
}

}  // namespace wendrop::driver
