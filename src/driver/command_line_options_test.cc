/*
 * Checks the options at two levels. The first tests call RequestOfTail and UsageText directly; the
 * later ones start the built program in a temporary directory and look at its exit status, its
 * output and the files left there.
 */
#include "driver/command_line_options.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "release_version.h"
#include "test_support.h"

namespace wendrop::driver {

namespace {

// The comparison covers every byte, so a trailing blank, a leading tab, a capital letter or a
// second option turns the tail back into a setup file's name.
TEST(CommandLineOptions, OnlyTheWholeTailIsAnOption) {
  const struct {
    const char* tail;
    TailRequest request;
  } cases[] = {
      {"-h", TailRequest::Usage},
      {"--help", TailRequest::Usage},
      {"--version", TailRequest::Version},
      {"", TailRequest::Run},
      {"wendrop.cfg", TailRequest::Run},
      {"--helpme", TailRequest::Run},
      {"-h x", TailRequest::Run},
      {"--help ", TailRequest::Run},
      {"--version ", TailRequest::Run},
      {"\t--help", TailRequest::Run},
      {"--help --version", TailRequest::Run},
      {"--HELP", TailRequest::Run},
      {"-H", TailRequest::Run},
      {"-help", TailRequest::Run},
      {"-v", TailRequest::Run},
      {"-V", TailRequest::Run},
      {"--", TailRequest::Run},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(c.request, RequestOfTail(c.tail));
  }
}

TEST(CommandLineOptions, UsageNamesTheSetupFileTheOptionsAndTheManual) {
  const std::string usage = UsageText();
  EXPECT_EQ(0u, usage.find("Usage: wendrop SETUPFILE\n"));
  for (const char* part :
       {"SETUPFILE", "-h", "--help", "--version", "WENDROP_DRIVE_<letter>", "wendrop(1)"}) {
    SCOPED_TRACE(part);
    EXPECT_NE(std::string::npos, usage.find(part));
  }
  // The text must end its own last line, or a shell prompt would follow on the same line.
  EXPECT_EQ('\n', usage.back());
}

// The names in the current directory, sorted.
std::vector<std::string> FilesHere() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives names in no fixed order, so they are sorted to compare as a list.
  std::sort(names.begin(), names.end());
  return names;
}

using CommandLineOptionsProgramTest = TempDirTest;

// Empty files of the names the options would have as setup files: a run would delete them.
TEST_F(CommandLineOptionsProgramTest, OptionsPrintAloneAndTouchNoFile) {
  // Listed in the order FilesHere sorts them, since '-' comes before 'H' and 'H' before 'V'; the
  // comparison below relies on it.
  const std::vector<std::string> setupFiles = {"--HELP", "--VERSION", "-H"};
  for (const auto& name : setupFiles) {
    WriteHostFile(name, "");
  }
  const struct {
    const char* option;
    std::string output;
  } cases[] = {
      {"--help", UsageText()},
      {"-h", UsageText()},
      {"--version", "wendrop " + std::string(kReleaseVersion) + " (bulletin format 1.02)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const ProgramRun run = RunProgram(WENDROP_BINARY, {c.option});
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(c.output, run.output);
    EXPECT_EQ("", run.error);
    // Checked after each run, so a file deleted or added shows up under the option that did it.
    EXPECT_EQ(setupFiles, FilesHere());
  }
}

// "-h" and "x" are separate arguments that together make the tail "-h x", which is no option. No
// such setup files exist, so each run ends with status 1 and the request to set up the program,
// and must leave the directory empty.
TEST_F(CommandLineOptionsProgramTest, TailsLikeAnOptionStillNameTheSetupFile) {
  const std::vector<std::string> cases[] = {{"--helpme"}, {"-h", "x"}, {"--help "}, {"-v"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    const ProgramRun run = RunProgram(WENDROP_BINARY, arguments);
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_NE(std::string::npos, run.output.find("Please set up the program!"));
    EXPECT_EQ(std::vector<std::string>(), FilesHere());
  }
}

}  // namespace

}  // namespace wendrop::driver
