#include "setup/setup_file.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "test_support.h"

namespace wendrop::setup {

using SetupFileTest = TempDirTest;

namespace {

// The name is written in lower case and read in upper case, so each test that reads through here
// also relies on names matching in any case.
SetupResult ReadFrom(const std::string& bytes) {
  WriteHostFile("setup.cfg", bytes);
  return ReadSetupFile("SETUP.CFG");
}

}  // namespace

TEST_F(SetupFileTest, ExampleLinesFillTheConfig) {
  const SetupResult result = ReadFrom(
      "; daily callers bulletin\r\n"
      "\r\n"
      "ostrel=D:\\BBS\r\n"
      "TEXT=TODAYSCALLERS.BBS\r\n"
      "BBSID = My Board\r\n"
      "LOCAL=No\r\n"
      "SYSOP=A=B\r\n"
      "Exclude=jane doe\r\n");
  ASSERT_EQ(SetupOutcome::Ready, result.outcome);
  EXPECT_EQ("D:\\BBS", result.config.hostDirectory);
  EXPECT_EQ("TODAYSCALLER", result.config.bulletinName);
  EXPECT_EQ("Ostrel", result.config.bbsId);  // "BBSID " is no key
  EXPECT_EQ("NO", result.config.local);
  EXPECT_EQ("A=B", result.config.sysop);
  EXPECT_EQ("JANE DOE", result.config.exclude);
  // The setup file is closed again: the next file opened takes the first number.
  EXPECT_EQ(1, platform::OpenFile("x", platform::FileMode::Probe).number);
}

// The example setup file as any editor may save it: every way of ending its lines gives the
// same settings, however long the file.
TEST_F(SetupFileTest, LinesEndInCrLfCrOrLf) {
  const std::vector<std::string> lines = {"; Today's callers bulletin", "OSTREL=D:\\OSTREL",
                                          "TEXT=callers.bbs",           "BBSID=The Lighthouse BBS",
                                          "SYSOP=Rosa Marsh",           "LOCAL=NO",
                                          "EXCLUDE=test user"};
  // Line i gets end i modulo the number of ends, so one end serves all the lines and a longer list
  // is cycled: with six ends, the seventh line takes the first again.
  const auto joined = [&lines](const std::vector<std::string>& ends) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      bytes += lines[i] + ends[i % ends.size()];
    }
    return bytes;
  };
  // Each comment line is 302 bytes with its LF, so the loop stops after 133 of them, at 40,166
  // bytes, and the settings begin only beyond that.
  std::string longComments;
  while (longComments.size() <= 40000) {
    longComments += ";" + std::string(300, 'c') + "\n";
  }
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR LF", joined({"\r\n"})},
      {"CR", joined({"\r"})},
      {"LF", joined({"\n"})},
      {"mixed, with empty lines", joined({"\n", "\r\n", "\r", "\n\n", "\r\r\n", "\n\r"})},
      {"LF without a last one", joined({"\n"}).substr(0, joined({"\n"}).size() - 1)},
      {"LF after 40,000 bytes of comments", longComments + joined({"\n"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SetupResult result = ReadFrom(c.bytes);
    ASSERT_EQ(SetupOutcome::Ready, result.outcome);
    EXPECT_EQ("D:\\OSTREL", result.config.hostDirectory);
    EXPECT_EQ("callers.bbs", result.config.bulletinName);
    EXPECT_EQ("The Lighthouse BBS", result.config.bbsId);
    EXPECT_EQ("Rosa Marsh", result.config.sysop);
    EXPECT_EQ("NO", result.config.local);
    EXPECT_EQ("TEST USER", result.config.exclude);
  }
}

TEST_F(SetupFileTest, ValuesKeepTheirBytesAndTheLastKeyWins) {
  // Keys are compared whole, so neither "BBSID2" nor the empty key of "=no key" sets anything. The
  // last SYSOP value starts with 31 letters and is cut to 30, so nothing from the \x1a on can
  // reach the config.
  const SetupResult result = ReadFrom(
      "OSTREL=C:\\HOST \r\n"
      "TEXT=a\r\n"
      "BBSID=First Board\r\n"
      "BBSID=\r\n"
      "SYSOP=  Two Blanks\r\n"
      "LOCAL=NO \r\n"
      "UNKNOWN=ignored\r\n"
      "=no key\r\n"
      "BBSID2=x\r\n"
      "TEXT=ABCDEFGHIJKLM\r\n"
      "SYSOP=" +
      std::string(31, 's') +
      "\x1a"
      "junk without an equals sign\r\n");
  ASSERT_EQ(SetupOutcome::Ready, result.outcome);
  EXPECT_EQ("C:\\HOST ", result.config.hostDirectory);
  EXPECT_EQ("Ostrel", result.config.bbsId);  // the empty last one gives the default
  EXPECT_EQ("ABCDEFGHIJKL", result.config.bulletinName);
  EXPECT_EQ(std::string(30, 's'), result.config.sysop);
  // The blank after NO is kept, so this value does not equal "NO".
  EXPECT_EQ("NO ", result.config.local);
  EXPECT_EQ("", result.config.exclude);
}

TEST_F(SetupFileTest, DefaultsAndMissingSettings) {
  const struct {
    const char* name;
    std::string bytes;
    SetupOutcome outcome;
    const char* missingKey;
  } cases[] = {
      {"both given", "OSTREL=C:\r\nTEXT=T.BBS\r\n", SetupOutcome::Ready, ""},
      {"both missing reports OSTREL", "BBSID=x\r\n", SetupOutcome::MissingSetting, "OSTREL"},
      {"TEXT missing", "OSTREL=C:\r\n", SetupOutcome::MissingSetting, "TEXT"},
      {"last OSTREL empty", "OSTREL=C:\r\nTEXT=T\r\nOSTREL=\r\n", SetupOutcome::MissingSetting,
       "OSTREL"},
      {"blank before the equals sign", "OSTREL =C:\r\nTEXT=T\r\n", SetupOutcome::MissingSetting,
       "OSTREL"},
      {"comments and empty lines only", "; a\r\n\r\n;b\r\n", SetupOutcome::MissingSetting,
       "OSTREL"},
      {"Ctrl-Z first", "\x1aOSTREL=C:\r\n", SetupOutcome::MissingSetting, "OSTREL"},
      {"a byte-order mark first", "\xef\xbb\xbfOSTREL=C:\r\nTEXT=T\r\n", SetupOutcome::Ready, ""},
      {"a byte-order mark before a comment", "\xef\xbb\xbf;a\r\nOSTREL=C:\r\nTEXT=T\r\n",
       SetupOutcome::Ready, ""},
      {"a byte-order mark on the second line", "OSTREL=C:\r\n\xef\xbb\xbfTEXT=T\r\n",
       SetupOutcome::MissingSetting, "TEXT"},
      {"two byte-order marks first", "\xef\xbb\xbf\xef\xbb\xbfOSTREL=C:\r\nTEXT=T\r\n",
       SetupOutcome::MissingSetting, "OSTREL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SetupResult result = ReadFrom(c.bytes);
    EXPECT_EQ(c.outcome, result.outcome);
    EXPECT_EQ(c.missingKey, result.missingKey);
    EXPECT_TRUE(HostFileExists("setup.cfg"));  // only an empty setup file is deleted
  }
  const SetupResult defaults = ReadFrom("OSTREL=C:\r\nTEXT=T\r\n");
  EXPECT_EQ("Ostrel", defaults.config.bbsId);
  EXPECT_EQ("Unnamed Sysop", defaults.config.sysop);
}

// A line that is neither a setting nor a comment is fault 5, and the caller is left the line
// that raised it, numbered as the lines end.
TEST_F(SetupFileTest, MalformedLinesAreFault5) {
  const struct {
    const char* bytes;
    int number;
    const char* text;
  } cases[] = {
      {"OSTREL=C:\r\njunk\r\nTEXT=T\r\n", 2, "junk"},
      {"OSTREL=C:\r\n   \r\nTEXT=T\r\n", 2, "   "},
      {"OSTREL=C:\r\n ; not a comment\r\nTEXT=T\r\n", 2, " ; not a comment"},
      {"OSTREL=C:\r\njunk\nTEXT=T\r\n", 2, "junk"},
      {"OSTREL=C:\r\n;c\n\rjunk\rTEXT=T\r\n", 4, "junk"},
      {"\xef\xbb\xbfjunk\r\n", 1, "junk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteHostFile("setup.cfg", c.bytes);
    SetupInHand inHand;
    EXPECT_EQ(5, FaultNumberOf([&inHand] { ReadSetupFile("SETUP.CFG", inHand); }));
    EXPECT_EQ(c.number, inHand.line.number);
    EXPECT_EQ(c.text, inHand.line.text);
    platform::CloseAllFiles();
  }
  WriteHostFile("setup.cfg", "OSTREL=C:\r\nTEXT=T\r\n");
  SetupInHand inHand{"", SetupLine{7, "a line from before"}};
  EXPECT_EQ(SetupOutcome::Ready, ReadSetupFile("SETUP.CFG", inHand).outcome);
  EXPECT_EQ(0, inHand.line.number);
  EXPECT_EQ("", inHand.line.text);
}

// A required setting that is missing comes with the first line meant for it, whose key has
// blanks or tabs around the setting's name; near misses of other keys are not noted.
TEST_F(SetupFileTest, AMissingSettingNotesTheFirstLineMeantForIt) {
  const struct {
    const char* name;
    const char* bytes;
    const char* missingKey;
    int number;
    const char* text;
  } cases[] = {
      {"a blank before =", "OSTREL=C:\r\n; c\r\n\r\nTEXT = x\r\n", "TEXT", 4, "TEXT = x"},
      {"a blank before the key", " ostrel=C:\nTEXT=T\n", "OSTREL", 1, " ostrel=C:"},
      {"tabs, after a byte-order mark", "\xef\xbb\xbf\tText\t=T\r\nOSTREL=C:\r", "TEXT", 1,
       "\tText\t=T"},
      {"the first of two", "OSTREL=C:\r\nTEXT =a\n\rTEXT  =b\r\n", "TEXT", 2, "TEXT =a"},
      {"before the last TEXT, which is empty", "TEXT =a\r\nOSTREL=C:\r\nTEXT=T\r\nTEXT=\r\n",
       "TEXT", 1, "TEXT =a"},
      {"none", "OSTREL=C:\r\n", "TEXT", 0, ""},
      {"another key's", "OSTREL=C:\r\nBBSID = x\r\nOSTREL =D:\r\n", "TEXT", 0, ""},
      {"a blank inside the name", "OSTREL=C:\r\nTE XT=T\r\n", "TEXT", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SetupResult result = ReadFrom(c.bytes);
    EXPECT_EQ(SetupOutcome::MissingSetting, result.outcome);
    EXPECT_EQ(c.missingKey, result.missingKey);
    EXPECT_EQ(c.number, result.nearMiss.number);
    EXPECT_EQ(c.text, result.nearMiss.text);
  }
}

TEST_F(SetupFileTest, AbsentOrEmptySetupFileIsDeleted) {
  EXPECT_EQ(SetupOutcome::NotSetUp, ReadSetupFile("MISSING.CFG").outcome);
  // The probe creates the missing file, so this shows that it was removed again.
  EXPECT_FALSE(HostFileExists("MISSING.CFG"));
  WriteHostFile("empty.cfg", "");
  EXPECT_EQ(SetupOutcome::NotSetUp, ReadSetupFile("EMPTY.CFG").outcome);
  EXPECT_FALSE(HostFileExists("empty.cfg"));
}

TEST_F(SetupFileTest, ReadOnlySetupFiles) {
  WriteHostFile("ro.cfg", "OSTREL=C:\r\nTEXT=T\r\n");
  MakeReadOnly("ro.cfg");
  EXPECT_EQ(SetupOutcome::Ready, ReadSetupFile("RO.CFG").outcome);
  WriteHostFile("roempty.cfg", "");
  MakeReadOnly("roempty.cfg");
  // The empty file is closed before the deletion that faults, so only the file itself is left
  // behind.
  EXPECT_EQ(75, FaultNumberOf([] { ReadSetupFile("ROEMPTY.CFG"); }));
  EXPECT_TRUE(HostFileExists("roempty.cfg"));
}

// The presence test creates and deletes the one file named, and no name can make it touch
// another: none is cut short, none stands for a pattern or for a directory's files.
TEST_F(SetupFileTest, NoSetupFileNameTouchesAnotherFile) {
  WriteHostFile("keep.cfg", "TEXT=T\r\n");
  WriteHostFile("sub/keep.bbs", "bulletin");
  const std::string longest(255, 'L');  // the longest name a Linux directory holds
  // A 256-byte name cut to 255 would reach this file and give Ready; the case with the added "X"
  // expects a fault instead.
  WriteHostFile(std::string(255, 'l'), "OSTREL=C:\r\nTEXT=T\r\n");
  const auto treeNow = [] {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
      paths.push_back(entry.path().string());
    }
    // Directory iteration has no fixed order; sorted lists can be compared directly.
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  const std::vector<std::string> tree = treeNow();
  const struct {
    std::string name;
    int faultNumber;
  } cases[] = {
      {"CFG:", 0},
      {"SUB\\OLD:", 0},
      {"NEWNAME\\", 75},
      {"SUB\\", 75},
      {"SUB", 75},
      {longest + "X", 64},
      {std::string("A\0B.CFG", 7), 64},
  };
  for (const auto& c : cases) {
    // One name is 256 bytes long, so the trace shows just its start.
    SCOPED_TRACE(c.name.substr(0, 20));
    // The inner check is reached only when no fault is raised; for the other names the fault
    // number alone is compared.
    EXPECT_EQ(c.faultNumber, FaultNumberOf([&c] {
                EXPECT_EQ(SetupOutcome::NotSetUp, ReadSetupFile(c.name).outcome);
              }));
    platform::CloseAllFiles();
    // Compared after every name, so a file left behind or lost is reported under the name that
    // caused it.
    EXPECT_EQ(tree, treeNow());
  }
  EXPECT_EQ(SetupOutcome::Ready, ReadSetupFile(longest).outcome);  // whole, not cut
}

// These faults come from the opening probe and pass through ReadSetupFile as they are; a bad name
// is not reported as NotSetUp.
TEST_F(SetupFileTest, BadNamesAndMissingDirectories) {
  EXPECT_EQ(64, FaultNumberOf([] { ReadSetupFile(""); }));
  EXPECT_EQ(64, FaultNumberOf([] { ReadSetupFile("*.CFG"); }));
  EXPECT_EQ(76, FaultNumberOf([] { ReadSetupFile("NODIR\\SETUP.CFG"); }));
}

}  // namespace wendrop::setup
