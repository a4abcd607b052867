#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/text_file.h"

extern char** environ;

namespace wendrop {

namespace {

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

void ResetProgramState() {
  platform::CloseAllFiles();
  platform::ResetConsole();
  platform::UnpinClock();
  ClearDriveVariables();
}

}  // namespace

void TempDirTest::SetUp() {
  previousDirectory_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "wendrop-test-XXXXXX").string();
  ASSERT_NE(nullptr, mkdtemp(pattern.data()));
  root_ = pattern;
  std::filesystem::current_path(root_);
  ResetProgramState();
}

void TempDirTest::TearDown() {
  ResetProgramState();
  std::filesystem::current_path(previousDirectory_);
  // Give write bits back first, so read-only fixtures can be removed.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
    chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
  std::filesystem::remove_all(root_, ignored);
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path target(path);
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path());
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool HostFileExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

void MakeHostDirectory(const std::string& path) {
  std::filesystem::create_directories(path);
}

void MakeReadOnly(const std::string& path) {
  struct stat info {};
  ASSERT_EQ(0, stat(path.c_str(), &info)) << path;
  ASSERT_EQ(0, chmod(path.c_str(), info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))) << path;
}

int FaultNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::RuntimeFault& fault) {
    return fault.faultNumber;
  }
  return 0;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, long fileSizeLimit) {
  ProgramRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[1]);
    const int nullInput = open("/dev/null", O_RDONLY);
    dup2(nullInput, STDIN_FILENO);
    for (const auto& entry : environment) {
      putenv(strdup(entry.c_str()));
    }
    if (fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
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
  close(pipeEnds[1]);
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

namespace {
constexpr char kFaketime[] = "/usr/bin/faketime";
}  // namespace

bool CanPinTheProgramsClock() {
  return access(kFaketime, X_OK) == 0;
}

ProgramRun RunWendropOn1996March7(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment, long fileSizeLimit) {
  std::vector<std::string> fullArguments = {"-f", "@1996-03-07 08:15:02", WENDROP_BINARY};
  fullArguments.insert(fullArguments.end(), arguments.begin(), arguments.end());
  std::vector<std::string> fullEnvironment = {"TZ=UTC"};
  fullEnvironment.insert(fullEnvironment.end(), environment.begin(), environment.end());
  return RunProgram(kFaketime, fullArguments, fullEnvironment, fileSizeLimit);
}

}  // namespace wendrop
