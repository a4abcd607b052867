#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/console.h"
#include "platform/wall_clock.h"
#include "test_support_host.h"

extern char** environ;

namespace wendrop {

std::string MakeFreshTempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wendrop-test-XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void ClearDriveVariables() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("WENDROP_DRIVE_", 0) == 0) {
      names.push_back(text.substr(0, text.find('=')));
    }
  }
  for (const auto& name : names) {
    unsetenv(name.c_str());
  }
}

void MakeTreeWritable(const std::string& root) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
    chmod(entry.path().c_str(), entry.is_directory(ignored) ? 0755 : 0644);
  }
}

void MakeReadOnly(const std::string& path) {
  struct stat info {};
  ASSERT_EQ(0, stat(path.c_str(), &info)) << path;
  ASSERT_EQ(0, chmod(path.c_str(), info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))) << path;
}

namespace {

// A signal for the program once it holds a file open, and the standard streams it starts
// without.
struct SignalOnOpen {
  std::string path;  // absolute; empty for none
  int signalNumber = 0;
  std::vector<int> closedStreams;
};

// True once the process has a descriptor open on `path`.
bool HoldsOpen(pid_t process, const std::string& path) {
  std::error_code failed;
  const std::filesystem::path descriptors = "/proc/" + std::to_string(process) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, failed)) {
    if (std::filesystem::read_symlink(entry.path(), failed) == path) {
      return true;
    }
  }
  return false;
}

// Runs the program with standard output on `writeEnd` and gives what came out of `readEnd`.
ProgramRun RunWithOutputOn(int readEnd, int writeEnd, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, long fileSizeLimit,
                           const SignalOnOpen& signalOnOpen = {}) {
  ProgramRun run;
  run.clockBefore = platform::ReadWallClock();
  const pid_t child = fork();
  if (child == 0) {
    // A process group of its own, so that a run past the time limit can be killed with every
    // process it started.
    setpgid(0, 0);
    close(readEnd);
    const auto& closed = signalOnOpen.closedStreams;
    if (std::find(closed.begin(), closed.end(), STDOUT_FILENO) != closed.end()) {
      // A copy of the pipe's end far above the streams, which the program keeps: the test
      // watches the run until it ends, even with its standard output closed.
      fcntl(writeEnd, F_DUPFD, 100);
    }
    dup2(writeEnd, STDOUT_FILENO);
    close(writeEnd);
    const int nullInput = open("/dev/null", O_RDONLY);
    dup2(nullInput, STDIN_FILENO);
    for (const int stream : closed) {
      close(stream);
    }
    for (const auto& entry : environment) {
      putenv(strdup(entry.c_str()));
    }
    if (fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      // The signal a write past the limit sends starts at its default course, which ends the
      // process, so that what the run shows is the program's own handling of the limit.
      signal(SIGXFSZ, SIG_DFL);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(writeEnd);
  setpgid(child, child);  // also here, so the group stands before the first wait
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kProgramTimeLimitSeconds);
  bool timedOut = false;
  bool signalDue = !signalOnOpen.path.empty();
  std::chrono::steady_clock::time_point signalTime = deadline;
  char buffer[4096];
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (signalDue && signalTime == deadline && HoldsOpen(child, signalOnOpen.path)) {
      // A moment more, so that the program is well into what it does with the file.
      signalTime = now + std::chrono::milliseconds(200);
    }
    if (signalDue && now >= signalTime) {
      kill(child, signalOnOpen.signalNumber);
      signalDue = false;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (signalDue) {
      left = std::min(left, std::chrono::milliseconds(10));
    }
    pollfd output{readEnd, POLLIN, 0};
    const int ready = poll(&output, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready == 0 && signalDue && std::chrono::steady_clock::now() < deadline) {
      continue;
    }
    if (ready == 0) {
      timedOut = true;
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    const ssize_t got = read(readEnd, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  if (timedOut) {
    kill(-child, SIGKILL);
    ADD_FAILURE() << program << " did not end within " << kProgramTimeLimitSeconds
                  << " seconds; killed it with all it started. Its output so far:\n"
                  << run.output;
  }
  close(readEnd);
  int status = 0;
  waitpid(child, &status, 0);
  run.clockAfter = platform::ReadWallClock();
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, long fileSizeLimit) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {  // so runs started at once share no pipe
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return ProgramRun{};
  }
  return RunWithOutputOn(pipeEnds[0], pipeEnds[1], program, arguments, environment, fileSizeLimit);
}

ProgramRun RunProgramUntilSignal(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment,
                                 const std::string& heldFile, int signalNumber) {
  return RunProgramWithStreamsClosed(program, arguments, environment, {}, heldFile, signalNumber);
}

ProgramRun RunProgramWithStreamsClosed(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment,
                                       const std::vector<int>& closedStreams,
                                       const std::string& heldFile, int signalNumber) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {  // so runs started at once share no pipe
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return ProgramRun{};
  }
  SignalOnOpen signalOnOpen;
  if (!heldFile.empty()) {
    signalOnOpen.path = std::filesystem::weakly_canonical(heldFile).string();
    signalOnOpen.signalNumber = signalNumber;
  }
  signalOnOpen.closedStreams = closedStreams;
  return RunWithOutputOn(pipeEnds[0], pipeEnds[1], program, arguments, environment, 0,
                         signalOnOpen);
}

ProgramRun RunProgramOnTerminal(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment,
                                const std::string& heldFile, int signalNumber) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return ProgramRun{};
  }
  const int programSide = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  // Raw, so that the bytes arrive as the program sent them; the PC screen's size.
  termios mode{};
  tcgetattr(programSide, &mode);
  cfmakeraw(&mode);
  tcsetattr(programSide, TCSANOW, &mode);
  const winsize size{platform::kScreenRows, platform::kScreenColumns, 0, 0};
  ioctl(programSide, TIOCSWINSZ, &size);
  SignalOnOpen signalOnOpen;
  if (!heldFile.empty()) {
    signalOnOpen = {std::filesystem::weakly_canonical(heldFile).string(), signalNumber, {}};
  }
  return RunWithOutputOn(terminal, programSide, program, arguments, environment, 0, signalOnOpen);
}

}  // namespace wendrop
