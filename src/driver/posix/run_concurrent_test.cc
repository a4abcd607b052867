// End-to-end: runs of the built program at once, on one board, taking turns on its files.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/posix/run_test_support.h"
#include "driver/run.h"
#include "identity.h"
#include "platform/posix/terminal_picture_test_support.h"

namespace wendrop::driver {

// Runs started together (after-call events of two nodes, a timer) take turns on the bulletin:
// each round leaves one run's whole bulletin, never one torn by the other. Which run came last
// is the point here, not the clock, so every date and time is put back to the example's.
TEST_F(ProgramTest, RunsWritingOneBulletinTakeTurns) {
  const auto stamped = [](const std::string& bulletin) {
    return std::regex_replace(
        std::regex_replace(bulletin, std::regex(R"(\d\d-\d\d-\d{4})"), kExampleDate),
        std::regex(R"(\d\d:\d\d:\d\d)"), kExampleTime);
  };
  std::string otherSetup = ReadHostFile("wendrop.cfg");
  otherSetup.replace(otherSetup.find("Local=yes"), 9, "Local=no");  // fewer rows, shorter
  WriteHostFile("other.cfg", otherSetup);
  // Lines the pass reads and leaves out keep both runs busy between opening the bulletin and
  // writing it, so that they overlap.
  std::string log = ReadHostFile(kCallersLog);
  for (int i = 0; i < 50000; ++i) {
    log += "  Read 14 messages\r\n";
  }
  WriteHostFile(kCallersLog, log);
  ASSERT_EQ(0, Run("other.cfg").exitStatus);
  const std::string otherBulletin = stamped(ReadHostFile(kBulletin));
  ASSERT_NE(ExampleBulletin(), otherBulletin);
  // Straight through RunProgram, which, unlike the fixture's Run, may be called from threads.
  const ProgramConditions onTheBoard{.environment = {"WENDROP_DRIVE_C=" + Root() + "/c"}};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    int otherStatus = -1;
    std::thread other(
        [&] { otherStatus = RunProgram(WENDROP_BINARY, {"other.cfg"}, onTheBoard).exitStatus; });
    EXPECT_EQ(0, RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, onTheBoard).exitStatus);
    other.join();
    EXPECT_EQ(0, otherStatus);
    const std::string bulletin = stamped(ReadHostFile(kBulletin));
    EXPECT_TRUE(bulletin == ExampleBulletin() || bulletin == otherBulletin) << bulletin;
  }
}

// Failing runs at once each add their entry whole, once, after the one heading.
TEST_F(ProgramTest, FailingRunsAtOnceEachLogTheirWholeEntry) {
  std::filesystem::remove(kCallersLog);
  const ProgramConditions onTheBoard{.environment = {"WENDROP_DRIVE_C=" + Root() + "/c"}};
  for (const std::string earlier : {"", "earlier entries\r\n"}) {
    SCOPED_TRACE(earlier);
    std::filesystem::remove("WENDROP.ERR");
    if (!earlier.empty()) {
      WriteHostFile("WENDROP.ERR", earlier);
    }
    std::vector<std::thread> runs;
    for (int i = 0; i < 8; ++i) {
      runs.emplace_back([&] {
        EXPECT_EQ(2, RunProgram(WENDROP_BINARY, {"wendrop.cfg"}, onTheBoard).exitStatus);
      });
    }
    for (auto& run : runs) {
      run.join();
    }
    const std::string log = ReadHostFile("WENDROP.ERR");
    const std::string start = earlier.empty() ? kHeading : earlier;
    ASSERT_EQ(start, log.substr(0, start.size()));
    std::istringstream entries(log.substr(start.size()));
    int count = 0;
    for (std::string entry; std::getline(entries, entry, '\n'); ++count) {
      EXPECT_TRUE(std::regex_match(
          entry, std::regex(R"(\d\d-\d\d-\d{4}  \d\d:\d\d:\d\d    Error 53 at address \d+ \r)")))
          << entry;
    }
    EXPECT_EQ(8, count);
  }
}

// Another run holds the bulletin for longer than this one waits: the run ends in fault 70 with
// the bulletin as the other run has it.
TEST_F(ProgramTest, ABulletinHeldTooLongIsFault70AndStaysAsItWas) {
  const std::string otherRuns = "the other run's bulletin\r\n";
  WriteHostFile(kBulletin, otherRuns);
  const HeldLock holder(kBulletin);
  const ProgramRun run = RunWithShortLockWait();
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_EQ(FaultScreen(""), run.output);
  ExpectFaultEntry(70);
  EXPECT_EQ("wendrop: bulletin " + Root() +
                "/c/ostrel/display/CALLERS.BBS: another run has held it locked for 60 seconds "
                "(fault 70)\n",
            run.error);
  EXPECT_EQ(otherRuns, ReadHostFile(kBulletin));
}

namespace {

// The wait's note as the program words it, on the example board at `root`.
std::string LockWaitNote(const std::string& root) {
  return "wendrop: waiting for another run to finish with " + root +
         "/c/ostrel/display/CALLERS.BBS (at most 60 seconds)";
}

// The text of rows `first` to the last, each but the last cut at the column a note's row stops
// short of the edge, so that a note cut into rows reads whole.
std::string NoteRowsText(const platform::TerminalPicture& picture, int first) {
  std::string text;
  for (int row = first; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column < platform::kScreenColumns; ++column) {
      text += static_cast<char>(picture.cells[row - 1][column - 1].character);
    }
  }
  return text;
}

std::string RowText(const platform::TerminalPicture& picture, int row) {
  std::string text;
  for (const platform::ScreenCell& cell : picture.cells[row - 1]) {
    text += static_cast<char>(cell.character);
  }
  return text;
}

}  // namespace

// A run that waits for another run's lock draws its screen before the wait, so that the
// terminal is not left blank meanwhile, and once it has waited a second it says which file it
// waits for, in the screen's last rows. When the lock comes the screen is drawn whole again:
// the final screen is a run's without a wait, cell for cell.
TEST_F(ProgramTest, ALockWaitOnATerminalShowsTheBannerAndWhatItWaitsFor) {
  const auto runOnTerminal = [&](const std::function<void(const ProgramRun&)>& watch) {
    return Run("wendrop.cfg", {.environment = {"TERM=xterm", "NO_COLOR="},
                               .outputOnTerminal = true,
                               .errorOnTerminal = true,
                               .watch = watch});
  };
  const ProgramRun unheld = runOnTerminal([](const ProgramRun&) {});
  ASSERT_EQ(0, unheld.exitStatus);
  const platform::TerminalPicture expected = platform::PictureOf(unheld.output);

  WriteHostFile(kBulletin, "the other run's bulletin\r\n");
  std::optional<HeldLock> holder(std::in_place, kBulletin);
  bool bannerWhileHeld = false;
  bool noteWhileHeld = false;
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun run = runOnTerminal([&](const ProgramRun& soFar) {
    if (!holder) {
      return;
    }
    const platform::TerminalPicture picture = platform::PictureOf(soFar.output);
    bannerWhileHeld = RowText(picture, 2).find(kTitleText) != std::string::npos;
    noteWhileHeld = NoteRowsText(picture, 20).find(LockWaitNote(Root())) != std::string::npos;
    // Let go once both show, or after long enough for them to have shown.
    if ((bannerWhileHeld && noteWhileHeld) ||
        std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
      holder.reset();
    }
  });
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_TRUE(bannerWhileHeld);
  EXPECT_TRUE(noteWhileHeld);
  const platform::TerminalPicture picture = platform::PictureOf(run.output);
  EXPECT_EQ("", picture.stray);
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(RowText(expected, row), RowText(picture, row));
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      EXPECT_EQ(expected.cells[row - 1][column - 1].attribute,
                picture.cells[row - 1][column - 1].attribute);
    }
  }
  EXPECT_EQ(ExampleBulletin(), WithExampleStamps(ReadHostFile(kBulletin), ExampleBulletin(), run));
}

// A wait that ends well is no failure: nothing of it reaches a standard error that is no
// terminal, such as a scheduled job's mail, whether the screen goes to a pipe or is drawn live;
// standard error on a terminal of its own, beside a screen that goes to a log, gets the note as
// a line.
TEST_F(ProgramTest, ALockWaitThatEndsWellIsToldOnATerminalsStandardErrorAlone) {
  const struct {
    const char* name;
    bool outputOnTerminal;
    bool errorOnTerminal;
    std::string error;
  } cases[] = {
      {"screen and standard error to pipes", false, false, ""},
      {"the screen live, standard error to a pipe", true, false, ""},
      {"the screen to a pipe, standard error on a terminal", false, true,
       LockWaitNote(Root()) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile(kBulletin, "the other run's bulletin\r\n");
    std::optional<HeldLock> holder(std::in_place, kBulletin);
    const auto started = std::chrono::steady_clock::now();
    const auto letGoWhenDue = [&](const ProgramRun& soFar) {
      // Well past the quiet second of the wait, or once the note is there.
      const bool noted = !c.error.empty() && soFar.error == c.error;
      if (holder &&
          (noted || std::chrono::steady_clock::now() - started > std::chrono::milliseconds(2500))) {
        holder.reset();
      }
    };
    const ProgramRun run = Run("wendrop.cfg", {.environment = {"TERM=xterm"},
                                               .outputOnTerminal = c.outputOnTerminal,
                                               .errorOnTerminal = c.errorOnTerminal,
                                               .watch = letGoWhenDue});
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(c.error, run.error);
    EXPECT_EQ(ExampleBulletin(),
              WithExampleStamps(ReadHostFile(kBulletin), ExampleBulletin(), run));
    EXPECT_FALSE(HostFileExists("WENDROP.ERR"));
  }
}

}  // namespace wendrop::driver
