// End-to-end: the setup file as the sysop's editor leaves it, missing, empty or out of
// reach, and its lines that set nothing, on the screen, in the error log and on standard error.

#include <algorithm>
#include <filesystem>
#include <string>

#include "driver/posix/run_test_support.h"

namespace wendrop::driver {

// As an editor on Linux saves it.
TEST_F(ProgramTest, SetupFileWithLfLineEndsGivesTheExampleBulletin) {
  std::string setup = ReadHostFile("wendrop.cfg");
  std::erase(setup, '\r');
  WriteHostFile("wendrop.cfg", setup);
  const ProgramRun run = Run();
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(ExampleBulletin(), ReadStamped(kBulletin, ExampleBulletin()));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

// As an editor that marks its UTF-8 files saves it: the byte-order mark before the first line,
// a comment or a setting, is no part of it.
TEST_F(ProgramTest, SetupFileWithAByteOrderMarkGivesTheExampleBulletin) {
  const std::string setup = ReadHostFile("wendrop.cfg");
  const std::string settings = setup.substr(setup.find("Ostrel="));
  for (const std::string& lines : {setup, settings}) {
    SCOPED_TRACE(lines.substr(0, 10));
    FreshBoard();
    WriteHostFile("wendrop.cfg", "\xef\xbb\xbf" + lines);
    const ProgramRun run = Run();
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(ExampleBulletin(), ReadStamped(kBulletin, ExampleBulletin()));
    EXPECT_EQ("", run.error);
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
}

TEST_F(ProgramTest, MissingSetupFileAsksToSetUpAndLeavesNoFile) {
  const ProgramRun run = Run("absent.cfg");
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ(BannerRows() + "      Please set up the program!ing Caller Log:\n", run.output);
  EXPECT_FALSE(HostFileExists("ABSENT.CFG"));
  EXPECT_FALSE(HostFileExists("absent.cfg"));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

// The presence test deletes the empty file it measured only while the name is that file: a name
// that is a link to an empty file leaves both.
TEST_F(ProgramTest, EmptySetupFileBehindALinkStaysAndSoDoesTheLink) {
  WriteHostFile("empty.cfg", "");
  std::filesystem::create_symlink("empty.cfg", "link.cfg");
  const ProgramRun run = Run("link.cfg");
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ(BannerRows() + "      Please set up the program!ing Caller Log:\n", run.output);
  EXPECT_TRUE(std::filesystem::is_symlink("link.cfg"));
  EXPECT_EQ("", ReadHostFile("empty.cfg"));
  EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
}

// A setup file named otherwise than the host spells it is looked up in its directory; one that
// may be searched but not listed is a fault, and the setup file is neither taken as missing nor
// created beside the sysop's. Root lists any directory, so the board's account runs it then.
TEST_F(ProgramTest, SetupFileInADirectoryThatCannotBeListedIsAFault) {
  SetPermissions(Root(), 0777);
  const std::string setup = ReadHostFile("wendrop.cfg");
  WriteHostFile("locked/wendrop.cfg", setup);
  SetPermissions("locked", 0333);
  if (RunsAsAdministrator()) {
    GiveToBoardAccount("locked");
  }
  const ProgramRun run = Run("LOCKED/WENDROP.CFG", {.asBoardAccount = true});
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(FaultScreen(""), run.output);
  ExpectFaultEntry(75);
  SetPermissions("locked", 0755);
  EXPECT_FALSE(HostFileExists("locked/WENDROP.CFG"));
  EXPECT_EQ(setup, ReadHostFile("locked/wendrop.cfg"));
}

TEST_F(ProgramTest, MissingSettingIsNamedOnScreenAndInTheLog) {
  WriteHostFile("setup.cfg", "TEXT=CALLERS.BBS\r\n");
  const ProgramRun run = Run("setup.cfg");
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:\n\n\n" +
                "OSTREL is not defined in SETUP.CFG\nPlease correct and try again!\n",
            run.output);
  const std::string log = kHeading + kEntryStart + "OSTREL is not defined in SETUP.CFG\r\n";
  EXPECT_EQ(log, ReadStamped("WENDROP.ERR", log));
}

// A line meant for a required setting that has blanks around the setting's name sets nothing;
// when that setting is missing, the line on standard error names the line and says why, while
// the screen and the error log say what they always did.
TEST_F(ProgramTest, ALineMeantForAMissingSettingIsNamedWithTheBlanksThatSpoilIt) {
  const std::string textCure = "; start the line with TEXT= and the value right after it\n";
  const struct {
    const char* name;
    std::string setup;
    const char* missingKey;
    std::string line;
  } cases[] = {
      {"a blank before =", "; the board\r\nOSTREL=C:\\OSTREL\r\nTEXT = CALLERS.BBS\r\n", "TEXT",
       "wendrop: setup.cfg: TEXT is not defined; line 3, `TEXT = CALLERS.BBS`, is not read as "
       "TEXT: no blank may stand before =" +
           textCure},
      {"a blank before the key, in lower case", " ostrel=C:\\OSTREL\nTEXT=CALLERS.BBS\n", "OSTREL",
       "wendrop: setup.cfg: OSTREL is not defined; line 1, ` ostrel=C:\\OSTREL`, is not read as "
       "OSTREL: no blank may stand before the key; start the line with OSTREL= and the value "
       "right after it\n"},
      {"tabs on both sides, the first of two lines", "OSTREL=C:\\OSTREL\r\tText\t=a\rTEXT =b\r",
       "TEXT",
       "wendrop: setup.cfg: TEXT is not defined; line 2, `\\x09Text\\x09=a`, is not read as TEXT: "
       "no blank may stand before the key or before =" +
           textCure},
      {"a long line, cut", "OSTREL=C:\\OSTREL\r\nTEXT =" + std::string(70, 'x') + "\r\n", "TEXT",
       "wendrop: setup.cfg: TEXT is not defined; line 2, `TEXT =" + std::string(51, 'x') +
           "...`, is not read as TEXT: no blank may stand before =" + textCure},
      {"another key's blanks", "OSTREL=C:\\OSTREL\r\nBBSID = x\r\n", "TEXT",
       "wendrop: setup.cfg: TEXT is not defined; add a TEXT= line naming the bulletin\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    WriteHostFile("setup.cfg", c.setup);
    const ProgramRun run = Run("setup.cfg");
    EXPECT_EQ(1, run.exitStatus);
    const std::string missing = std::string(c.missingKey) + " is not defined in SETUP.CFG";
    EXPECT_EQ(BannerRows() + std::string(25, ' ') + "Processing Caller Log:\n\n\n" + missing +
                  "\nPlease correct and try again!\n",
              run.output);
    const std::string log = kHeading + kEntryStart + missing + "\r\n";
    EXPECT_EQ(log, ReadStamped("WENDROP.ERR", log));
    EXPECT_EQ(c.line, run.error);
  }
}

// A line that is neither a setting nor a comment is named by its number, as the lines end, and
// by its text in the visible form, cut to fit the line on standard error.
TEST_F(ProgramTest, ALineThatIsNeitherASettingNorACommentIsNamed) {
  const std::string cure =
      " is neither a setting nor a comment (fault 5); write each setting as KEY=value, and "
      "start comments with ;\n";
  const auto repeated = [](const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
      result += text;
    }
    return result;
  };
  const std::string settings = "OSTREL=C:\\OSTREL\r\nTEXT=CALLERS.BBS\r\n";
  const std::string sixty = std::string(59, 'y') + "z";
  const struct {
    const char* name;
    std::string setup;
    std::string line;
  } cases[] = {
      {"after a comment and an empty line", "; the board\r\n\r\n" + settings + "junk\r\n",
       "wendrop: setup file setup.cfg: line 5, `junk`," + cure},
      {"lines ended by LF and CR", "OSTREL=C:\\OSTREL\n;c\n\r   \rTEXT=CALLERS.BBS\r",
       "wendrop: setup file setup.cfg: line 4, `   `," + cure},
      {"a comment's ; after a blank", " ; not a comment\r\n" + settings,
       "wendrop: setup file setup.cfg: line 1, ` ; not a comment`," + cure},
      {"after a byte-order mark", "\xef\xbb\xbfjunk\r\n" + settings,
       "wendrop: setup file setup.cfg: line 1, `junk`," + cure},
      {"60 characters, whole", settings + sixty + "\r\n",
       "wendrop: setup file setup.cfg: line 3, `" + sixty + "`," + cure},
      {"61 characters, cut", settings + sixty + "z\r\n",
       "wendrop: setup file setup.cfg: line 3, `" + std::string(57, 'y') + "...`," + cure},
      {"control bytes, cut whole", settings + "\x1b[2J" + std::string(20, '\a') + "\r\n",
       "wendrop: setup file setup.cfg: line 3, `\\x1b[2J" + repeated("\\x07", 12) + "...`," + cure},
      {"UTF-8, cut by characters", settings + repeated("\xc3\xa9", 70) + "\r\n",
       "wendrop: setup file setup.cfg: line 3, `" + repeated("\xc3\xa9", 57) + "...`," + cure},
      {"invalid UTF-8", settings + "caf\xff\r\n",
       "wendrop: setup file setup.cfg: line 3, `caf\\xff`," + cure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    WriteHostFile("setup.cfg", c.setup);
    const ProgramRun run = Run("setup.cfg");
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    const std::string log = kHeading + kEntryStart + "Error 5 at address 601 \r\n";
    EXPECT_EQ(log, ReadStamped("WENDROP.ERR", log));
    EXPECT_EQ(c.line, run.error);
    EXPECT_FALSE(HostFileExists(kBulletin));
  }
}

}  // namespace wendrop::driver
