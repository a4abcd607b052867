#include "platform/interrupts.h"

#include <csignal>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/text_file.h"
#include "platform/text_file_table.h"
#include "test_support.h"

namespace wendrop::platform {

namespace {

constexpr char kEndedLine[] = "first line\r\n";
constexpr char kUnendedLine[] = "second line, not yet ended";
constexpr int kIgnoredSignalWentBy = 7;

// What the child's screen shows when the signal comes: a line count rewritten in place for
// 60,000 lines, as the pass counts them, wrapping as a 16-bit number. Its last value, -5536, is
// still unformed; it stands over "%-10000", which was formed when the count became narrower.
constexpr char kScreenAtTheSignal[] = "Halfway there\nLines read: %-55360\n";

// The stop's line, naming file 1 while it is open.
constexpr StopLine kStopLine = {"stopped by ", 1, "; ", " keeps its lines"};

// A child with its screen on a pipe counts lines on the screen, writes `lines` to a file, then
// the start of a line not yet ended in two writes, and is then sent `signalNumber`. A signal
// the child does not start with ignored starts at its default course, whatever the test
// binary's runtime (a sanitizer's) made of it.
ProgramRun StopChildWith(int signalNumber, bool startedIgnored,
                         const std::string& lines = kEndedLine) {
  const auto countWriteAndStop = [signalNumber, startedIgnored, &lines] {
    std::signal(signalNumber, startedIgnored ? SIG_IGN : SIG_DFL);
    StartConsole();
    InstallInterruptHandlers(kStopLine);
    WriteScreen("Halfway there");
    MoveCursor(2, 1);
    WriteScreen("Lines read:");
    for (int line = 1; line <= 60000; ++line) {
      MoveCursor(2, 13);
      WriteScreenNumberField("####", static_cast<std::int16_t>(line));
      EndScreenLine();
    }
    OpenFileUnder(1, "out.txt", FileMode::Write);
    for (std::size_t at = 0; at < lines.size();) {
      const std::size_t end = lines.find("\r\n", at);
      WriteText(TextFile{1}, std::string_view(lines).substr(at, end - at));
      EndLine(TextFile{1});
      at = end + 2;
    }
    WriteText(TextFile{1}, kUnendedLine);
    WriteText(TextFile{1}, kUnendedLine);
    std::raise(signalNumber);
    return kIgnoredSignalWentBy;
  };
  return RunInChild(countWriteAndStop, {.withoutCore = true});
}

}  // namespace

using InterruptsTest = TempDirTest;

// Whatever ends the run from outside, the file holds every line written up to the last line
// end, the screen as it stood goes to the output that is not a terminal, and then standard
// error gets the line that names the signal and the open file.
TEST_F(InterruptsTest, EverySignalThatWouldEndTheRunHandsTheFilesOverFirst) {
  const struct {
    int signalNumber;
    std::string name;
  } endingSignals[] = {
      {SIGHUP, "SIGHUP"},     {SIGINT, "SIGINT"},           {SIGQUIT, "SIGQUIT"},
      {SIGTERM, "SIGTERM"},   {SIGUSR1, "SIGUSR1"},         {SIGUSR2, "SIGUSR2"},
      {SIGALRM, "SIGALRM"},   {SIGVTALRM, "SIGVTALRM"},     {SIGPROF, "SIGPROF"},
      {SIGXCPU, "SIGXCPU"},   {SIGPWR, "SIGPWR"},           {SIGIO, "SIGIO"},
      {SIGRTMIN, "SIGRTMIN"}, {SIGRTMIN + 2, "SIGRTMIN+2"}, {SIGRTMAX - 1, "SIGRTMAX-1"},
      {SIGRTMAX, "SIGRTMAX"},
  };
  for (const auto& c : endingSignals) {
    SCOPED_TRACE(c.name);
    const ProgramRun end = StopChildWith(c.signalNumber, false);
    EXPECT_EQ(0, end.endingSignal);
    EXPECT_EQ(128 + c.signalNumber, end.exitStatus);
    EXPECT_EQ(kEndedLine, ReadHostFile("OUT.TXT"));
    EXPECT_EQ(kScreenAtTheSignal, end.output);
    EXPECT_EQ("stopped by " + c.name + "; OUT.TXT keeps its lines\n", end.error);
  }
}

// The stop's line shows the open file's name in its visible form, formed in the handler a
// piece at a time: a name of control bytes longer than the handler's room too.
TEST_F(InterruptsTest, TheStopLineShowsTheFilesNameInItsVisibleForm) {
  std::string longShown;
  for (int i = 0; i < 100; ++i) {
    longShown += "\\x1b";
  }
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"\x1b]0;x\x07.txt", "\\x1b]0;X\\x07.TXT"},
      {"a\r\nstopped by nothing\x7f", "A\\x0d\\x0aSTOPPED BY NOTHING\\x7f"},
      {"caf\xc3\xa9\xff.txt", "CAF\xc3\xa9\\xff.TXT"},
      {std::string(100, '\x1b'), longShown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string& name = c.name;
    const ProgramRun end = RunInChild([&name] {
      std::signal(SIGTERM, SIG_DFL);
      InstallInterruptHandlers(kStopLine);
      OpenFileUnder(1, name, FileMode::Write);
      std::raise(SIGTERM);
      return kIgnoredSignalWentBy;
    });
    EXPECT_EQ(128 + SIGTERM, end.exitStatus);
    EXPECT_EQ("stopped by SIGTERM; " + c.shown + " keeps its lines\n", end.error);
  }
}

// A signal that reports a fault of the program still takes its default course, after the
// hand-over, so the crash shows as one.
TEST_F(InterruptsTest, AProgramFaultSignalHandsOverAndThenEndsByItsOwnCourse) {
  for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    SCOPED_TRACE(signalNumber);
    const ProgramRun end = StopChildWith(signalNumber, false);
    EXPECT_EQ(signalNumber, end.endingSignal);
    EXPECT_EQ(kEndedLine, ReadHostFile("OUT.TXT"));
    EXPECT_EQ(kScreenAtTheSignal, end.output);
    EXPECT_EQ(0u, end.error.find("stopped by SIG")) << end.error;
  }
}

// A line that runs past the gathered block is not handed to the host with that block, so the
// file still ends with a whole line: here the second half of the unended line does not fit.
TEST_F(InterruptsTest, ALineAcrossTheBlockEdgeIsLeftOutUntilItEnds) {
  const std::size_t wanted = kWriteBufferSize - 30;
  std::string lines;
  while (lines.size() + 200 < wanted) {
    lines += std::string(98, 'x') + "\r\n";
  }
  lines += std::string(wanted - lines.size() - 2, 'y') + "\r\n";
  const ProgramRun end = StopChildWith(SIGTERM, false, lines);
  EXPECT_EQ(128 + SIGTERM, end.exitStatus);
  EXPECT_EQ(lines, ReadHostFile("OUT.TXT"));
}

// A scheduler that starts the program with a signal ignored keeps it ignored.
TEST_F(InterruptsTest, ASignalIgnoredAtTheStartStaysIgnored) {
  for (const int signalNumber : {SIGHUP, SIGUSR1}) {
    SCOPED_TRACE(signalNumber);
    const ProgramRun end = StopChildWith(signalNumber, true);
    EXPECT_EQ(0, end.endingSignal);
    EXPECT_EQ(kIgnoredSignalWentBy, end.exitStatus);
  }
}

// Once the run's own end has come, a stop from outside changes neither its status nor its
// output; a fault of the program itself still ends it by its own course.
TEST_F(InterruptsTest, AStopAfterTheRunsEndLeavesItsEndAlone) {
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGRTMIN}) {
    SCOPED_TRACE(signalNumber);
    const ProgramRun end = RunInChild([signalNumber] {
      std::signal(signalNumber, SIG_DFL);
      InstallInterruptHandlers(kStopLine);
      EndStopsFromOutside();
      std::raise(signalNumber);
      return kIgnoredSignalWentBy;
    });
    EXPECT_EQ(0, end.endingSignal);
    EXPECT_EQ(kIgnoredSignalWentBy, end.exitStatus);
    EXPECT_EQ("", end.error);
  }
  const ProgramRun crash = RunInChild(
      [] {
        std::signal(SIGABRT, SIG_DFL);
        InstallInterruptHandlers(kStopLine);
        EndStopsFromOutside();
        std::raise(SIGABRT);
        return kIgnoredSignalWentBy;
      },
      {.withoutCore = true});
  EXPECT_EQ(SIGABRT, crash.endingSignal);
}

}  // namespace wendrop::platform
