// End-to-end: which file a name reaches, and which files the bulletin and the error log may
// not be: a name's trailing blanks and dots, names in UTF-8, links and second names to the
// files the run reads, and files that are not plain files.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver/posix/run_test_support.h"

namespace wendrop::driver {

// An editor's trailing blank or dot in a name finds the file that the name means, as DOS finds
// it, in every name the run takes: the bulletin the callers see is written, no file is made
// beside it, and the screen shows TEXT as the setup file gives it, upper-cased.
TEST_F(ProgramTest, ATrailingBlankOrDotInANameFindsTheFileItMeans) {
  const auto setupWith = [](const std::string& key, const std::string& value) {
    std::string setup = ReadHostFile("wendrop.cfg");
    const std::size_t at = setup.find(key + "=") + key.size() + 1;
    return setup.replace(at, setup.find("\r\n", at) - at, value);
  };
  const auto treeNames = [] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
      names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string lowerCaseBulletin = "c/ostrel/display/callers.bbs";
  const struct {
    const char* name;
    std::string setupFile;
    std::string setup;  // written to wendrop.cfg when not empty
    std::string bulletin;
    const char* shownName;  // on the plain screen, whose rows end at their last character
    bool bulletinThere;     // as callers.bbs, from an earlier run
  } cases[] = {
      {"TEXT ending in a blank", "wendrop.cfg", setupWith("Text", "callers.bbs "),
       lowerCaseBulletin, "CALLERS.BBS", true},
      {"TEXT ending in a dot and a blank", "wendrop.cfg", setupWith("Text", "Callers. "),
       "c/ostrel/display/CALLERS", "CALLERS.", false},
      {"OSTREL ending in a blank", "wendrop.cfg", setupWith("Ostrel", "C:\\OSTREL "), kBulletin,
       "CALLERS.BBS", false},
      {"OSTREL with parts ending in dots", "wendrop.cfg", setupWith("Ostrel", "C:\\.\\Ostrel..\\"),
       lowerCaseBulletin, "CALLERS.BBS", true},
      {"the setup file's name ending in a blank", "wendrop.cfg ", "", kBulletin, "CALLERS.BBS",
       false},
      {"the setup file's name ending in dots", "wendrop.cfg..", "", kBulletin, "CALLERS.BBS",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    if (!c.setup.empty()) {
      WriteHostFile("wendrop.cfg", c.setup);
    }
    if (c.bulletinThere) {
      WriteHostFile(lowerCaseBulletin, "yesterday's bulletin\r\n");
    }
    std::vector<std::string> names = treeNames();
    if (!c.bulletinThere) {
      names.push_back("./" + c.bulletin);
      std::sort(names.begin(), names.end());
    }
    const ProgramRun run = Run(c.setupFile);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(ExampleBulletin(), ReadStamped(c.bulletin, ExampleBulletin()));
    EXPECT_EQ(names, treeNames());
    EXPECT_NE(std::string::npos,
              run.output.find(std::string("Writing Output File ") + c.shownName + "\n"))
        << run.output;
    EXPECT_EQ("", run.error);
  }
}

// Names beyond ASCII, as Linux keeps them in UTF-8: found as they are, whatever upper-casing
// does to their bytes on the screen, and a file the run makes keeps them.
TEST_F(ProgramTest, NamesInUtf8AreFoundAndKeptAsGiven) {
  std::string setup = ReadHostFile("wendrop.cfg");
  setup.replace(setup.find("Callers.bbs"), 11, "B\xc3\xa4r.bbs");
  WriteHostFile("B\xc3\xa4r.cfg", setup);
  WriteHostFile("B\xc3\xa4r/s.cfg", setup);
  for (const char* setupFile : {"B\xc3\xa4r.cfg", "B\xc3\xa4r/s.cfg"}) {
    SCOPED_TRACE(setupFile);
    std::filesystem::remove("c/ostrel/display/B\xc3\xa4R.BBS");
    const ProgramRun run = Run(setupFile);
    EXPECT_EQ(0, run.exitStatus);
    // The screen shows code page 437: each byte upper-cased there and drawn as its glyph.
    EXPECT_NE(std::string::npos, run.output.find("Writing Output File " + Utf8("B\xc3\xa5R.BBS")));
    EXPECT_EQ(ExampleBulletin(), ReadStamped("c/ostrel/display/B\xc3\xa4R.BBS", ExampleBulletin()));
  }
}

// Through a link, a path that climbs or a second name, the bulletin may be a file the run reads
// or the error log: fault 75 before the cut, and every file keeps its bytes but for the error
// log's one new entry.
TEST_F(ProgramTest, ABulletinThatIsAFileTheRunReadsOrTheErrorLogIsFault75) {
  const auto setupWithText = [](const std::string& text) {
    std::string setup = ReadHostFile("wendrop.cfg");
    return setup.replace(setup.find("Callers.bbs"), 11, text);
  };
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* directory;  // the run's current directory, where its error log goes
    const char* setupFile;
  } cases[] = {
      {"display linked to mwork, TEXT=callers.log",
       [&] {
         std::filesystem::remove_all("c/ostrel/display");
         std::filesystem::create_directory_symlink("mwork", "c/ostrel/display");
         WriteHostFile("wendrop.cfg", setupWithText("callers.log"));
       },
       ".", "wendrop.cfg"},
      {"TEXT reaching the setup file", [&] { WriteHostFile("x", setupWithText("..\\..\\..\\x")); },
       ".", "x"},
      {"TEXT=WENDROP.ERR in the current directory",
       [&] {
         WriteHostFile("wendrop.cfg", setupWithText("WENDROP.ERR"));
         WriteHostFile("c/ostrel/display/WENDROP.ERR", "earlier entries\r\n");
       },
       "c/ostrel/display", "../../../wendrop.cfg"},
      {"TEXT=WENDROP.ERR in the current directory, no log yet",
       [&] { WriteHostFile("wendrop.cfg", setupWithText("WENDROP.ERR")); }, "c/ostrel/display",
       "../../../wendrop.cfg"},
      {"a bulletin linked hard to the callers log",
       [] { std::filesystem::create_hard_link(kCallersLog, kBulletin); }, ".", "wendrop.cfg"},
  };
  const auto filesNow = [this] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
      if (entry.is_regular_file()) {
        files[entry.path().lexically_relative(Root()).string()] = ReadHostFile(entry.path());
      }
    }
    return files;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    c.prepare();
    const auto before = filesNow();
    std::filesystem::current_path(c.directory);
    const ProgramRun run = Run(c.setupFile);
    std::filesystem::current_path(Root());
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    EXPECT_EQ(0u, run.error.find("wendrop: bulletin ")) << run.error;
    EXPECT_TRUE(run.error.ends_with(
        ": a file this run reads or keeps, which no open for writing may cut (fault 75)\n"))
        << run.error;
    auto after = filesNow();
    const std::string errorLog =
        (std::filesystem::path(c.directory) / "WENDROP.ERR").lexically_normal().string();
    const std::string entry = kEntryStart + "Error 75 at address 684 \r\n";
    const std::string logStart = before.count(errorLog) != 0 ? before.at(errorLog) : kHeading;
    EXPECT_EQ(logStart + entry, ReadStamped(errorLog, logStart + entry));
    after.erase(errorLog);
    auto unchanged = before;
    unchanged.erase(errorLog);
    EXPECT_EQ(unchanged, after);
  }
}

// The error log may be no file the run reads: when WENDROP.ERR, through a link or a second name,
// is the callers log or the setup file, a failed run writes no entry there, the file keeps every
// byte, its closing Ctrl-Z too, and the line says why the entry is missing.
TEST_F(ProgramTest, AnErrorLogThatIsAFileTheRunReadsGetsNoEntry) {
  const std::string notWritten =
      "; the error log WENDROP.ERR got no entry: a file this run reads or writes, which no open "
      "for appending may add to (fault 75)\n";
  const std::string noDisplay =
      "wendrop: bulletin {root}/c/ostrel/DISPLAY/CALLERS.BBS: No such file or directory (fault "
      "76); check OSTREL in wendrop.cfg";
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* setupFile;
    std::string line;
  } cases[] = {
      {"a link to the callers log",
       [] {
         std::filesystem::remove_all("c/ostrel/display");
         std::filesystem::create_symlink(kCallersLog, "WENDROP.ERR");
       },
       "wendrop.cfg", noDisplay + notWritten},
      {"a second name of the callers log",
       [] {
         std::filesystem::remove_all("c/ostrel/display");
         std::filesystem::create_hard_link(kCallersLog, "WENDROP.ERR");
       },
       "wendrop.cfg", noDisplay + notWritten},
      {"a link to the setup file, TEXT missing",
       [] {
         WriteHostFile("setup.cfg", "OSTREL=C:\\OSTREL\r\n");
         std::filesystem::create_symlink("setup.cfg", "WENDROP.ERR");
       },
       "setup.cfg",
       "wendrop: setup.cfg: TEXT is not defined; add a TEXT= line naming the bulletin" +
           notWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    WriteHostFile(kCallersLog, ReadHostFile(kCallersLog) + "\x1a");
    c.prepare();
    const std::string tree = TreeListing(".");
    const ProgramRun run = Run(c.setupFile);
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_TRUE(run.output.ends_with("\nError 75 at pgm-ctr: 695\n")) << run.output;
    EXPECT_EQ(AtRoot(c.line), run.error);
    EXPECT_EQ(tree, TreeListing("."));
  }
}

// Each rule of the program's own that refuses a file says which it is, whoever runs it.
TEST_F(ProgramTest, EachRuleThatRefusesAFileSaysWhichItIs) {
  const struct {
    const char* name;
    std::string line;
    std::function<void()> prepare;
  } cases[] = {
      {"a directory as the callers log",
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: a directory, not a file (fault "
       "75)\n",
       [] {
         std::filesystem::remove(kCallersLog);
         MakeHostDirectory(kCallersLog);
       }},
      {"a pipe as the callers log",
       "wendrop: callers log {root}/c/ostrel/mwork/callers.log: a pipe, not a file (fault 75)\n",
       [] {
         std::filesystem::remove(kCallersLog);
         MakeFifo(kCallersLog);
       }},
      {"a pipe as the bulletin",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: a pipe, not a file (fault 75)\n",
       [] { MakeFifo(kBulletin); }},
      {"a socket as the bulletin",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: a socket, not a file (fault 75)\n",
       [] { MakeSocket(kBulletin); }},
      {"a device as the bulletin",
       "wendrop: bulletin {root}/c/ostrel/display/CALLERS.BBS: a device, not a file (fault 75)\n",
       [] { std::filesystem::create_symlink("/dev/zero", kBulletin); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshBoard();
    std::filesystem::remove(kBulletin);
    c.prepare();
    const ProgramRun run = Run();
    EXPECT_EQ(2, run.exitStatus);
    EXPECT_EQ(FaultScreen(""), run.output);
    ExpectFaultEntry(75);
    EXPECT_EQ(AtRoot(c.line), run.error);
  }
}

}  // namespace wendrop::driver
