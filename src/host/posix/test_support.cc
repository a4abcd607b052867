#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/clock.h"
#include "host/errors.h"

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

// A link is passed over: chmod would change what it names, which may lie outside the tree, a
// device such as /dev/zero among them.
void MakeTreeWritable(const std::string& root) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
    // A link is passed over: chmod would change what it names, which may be a device or a
    // directory far outside the tree.
    if (entry.is_symlink(ignored)) {
      continue;
    }
    chmod(entry.path().c_str(), entry.is_directory(ignored) ? 0755 : 0644);
  }
}

void MakeReadOnly(const std::string& path) {
  struct stat info {};
  ASSERT_EQ(0, stat(path.c_str(), &info)) << path;
  ASSERT_EQ(0, chmod(path.c_str(), info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))) << path;
}

bool RunsAsAdministrator() {
  return geteuid() == 0;
}

void GiveToAccount(const std::string& path, int account) {
  const auto id = static_cast<uid_t>(account);
  ASSERT_EQ(0, lchown(path.c_str(), id, id)) << path;
  if (std::filesystem::is_symlink(path) || !std::filesystem::is_directory(path)) {
    return;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    ASSERT_EQ(0, lchown(entry.path().c_str(), id, id)) << entry.path();
  }
}

std::string OwnerAndModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(0, stat(path.c_str(), &info)) << path;
  const passwd* const account = getpwuid(info.st_uid);
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return (account != nullptr ? account->pw_name : "uid " + std::to_string(info.st_uid)) +
         ", mode " + mode;
}

void SetPermissions(const std::string& path, unsigned mode) {
  ASSERT_EQ(0, chmod(path.c_str(), static_cast<mode_t>(mode))) << path;
}

void MakeFifo(const std::string& path) {
  ASSERT_EQ(0, mkfifo(path.c_str(), 0644)) << path;
}

void MakeSocket(const std::string& path) {
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  EXPECT_EQ(0, bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address)) << path;
  close(listener);
}

void SetVariable(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void UnsetVariable(const std::string& name) {
  unsetenv(name.c_str());
}

std::string MissingFileReason() {
  return host::ErrorText(ENOENT);
}

HeldLock::HeldLock(const std::string& path) : descriptor(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
  EXPECT_LE(0, descriptor) << path;
  EXPECT_EQ(0, flock(descriptor, LOCK_EX)) << path;
}

HeldLock::~HeldLock() {
  if (descriptor >= 0) {
    close(descriptor);
  }
}

namespace {

// The bytes lie at the end of a mapping of the process's memory, and the page after them is a
// mapping of an empty file, which holds no page to give: a read of it is the host's I/O error.
// That page takes its place at once, so that nothing else is mapped there meanwhile.
void RefuseReadsAfter(host::Handle handle, const std::string& bytes, RefusingReads& refusing) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  refusing.size = ((bytes.size() + page - 1) / page + 2) * page;
  void* const mapping =
      mmap(nullptr, refusing.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, mapping);
  refusing.mapping = static_cast<char*>(mapping);
  char* const refused = refusing.mapping + refusing.size - 2 * page;
  const int empty = memfd_create("refusing", MFD_CLOEXEC);
  ASSERT_LE(0, empty);
  ASSERT_EQ(static_cast<void*>(refused),
            mmap(refused, page, PROT_READ, MAP_SHARED | MAP_FIXED, empty, 0));
  close(empty);
  char* const start = refused - bytes.size();
  std::memcpy(start, bytes.data(), bytes.size());
  const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  ASSERT_LE(0, memory);
  const auto offset = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(start));
  ASSERT_EQ(offset, lseek(memory, offset, SEEK_SET));
  ASSERT_LE(0, dup3(memory, static_cast<int>(handle), O_CLOEXEC));
  close(memory);
}

}  // namespace

RefusingReads::RefusingReads(host::Handle handle, const std::string& bytes) {
  RefuseReadsAfter(handle, bytes, *this);
}

RefusingReads::~RefusingReads() {
  if (mapping != nullptr) {
    munmap(mapping, size);
  }
}

FedReads::FedReads(host::Handle handle) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  EXPECT_LE(0, dup3(ends[0], static_cast<int>(handle), O_CLOEXEC));
  close(ends[0]);
  writeEnd = ends[1];
}

FedReads::~FedReads() {
  End();
}

void FedReads::Feed(const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size() && writeEnd >= 0;) {
    const ssize_t wrote = write(writeEnd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno != EINTR) {
      ADD_FAILURE() << "write to the pipe: " << std::strerror(errno);
      return;
    }
    done += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
  }
}

void FedReads::End() {
  if (writeEnd >= 0) {
    close(writeEnd);
    writeEnd = -1;
  }
}

std::vector<ThreadSignals> ThreadsOfThisProcess() {
  std::vector<ThreadSignals> threads;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", failed)) {
    ThreadSignals thread;
    thread.id = std::stol(entry.path().filename().string());
    thread.first = thread.id == static_cast<long>(getpid());
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigBlk:", 0) == 0) {
        thread.blocked = std::stoull(line.substr(7), nullptr, 16);
      }
    }
    if (status.eof()) {  // a thread that ended meanwhile has no status to read
      threads.push_back(thread);
    }
  }
  return threads;
}

namespace {

bool HoldsAtLeast(const std::string& path, std::uintmax_t size) {
  std::error_code failed;
  const std::uintmax_t held = std::filesystem::file_size(path, failed);
  return !failed && held >= size;
}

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

// The exit status, and the start of what it writes, of a child that could not make the host
// conditions it was to run under.
constexpr int kNotArrangedStatus = 121;
constexpr char kNotArrangedMark[] = "cannot arrange: ";

// In the child, before the program starts: says on standard error why a condition cannot be
// made, and ends the child.
[[noreturn]] void CannotArrange(const std::string& what) {
  const std::string text = kNotArrangedMark + what + ": " + std::strerror(errno);
  const ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  static_cast<void>(ignored);
  _exit(kNotArrangedStatus);
}

void WriteProcFile(const char* path, const std::string& text) {
  const int file = open(path, O_WRONLY);
  if (file < 0 || write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    CannotArrange(std::string("writing ") + path);
  }
  close(file);
}

// A mount namespace of the child's own, its mounts private to it. Root makes one at once; anyone
// else makes a user namespace first, mapped to the same user, so the program runs as the test's
// user all the same.
void EnterMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t user = geteuid();
    const gid_t group = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      CannotArrange("a mount namespace of its own");
    }
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1");
    WriteProcFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    CannotArrange("mounts private to the program");
  }
}

// `directory` bound over itself read-only, in a mount namespace of the child's own.
void MountReadOnly(const std::string& directory) {
  EnterMountNamespace();
  if (mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      mount(nullptr, directory.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    CannotArrange("a read-only mount of " + directory);
  }
}

// An empty file system of its own, a tmpfs, on each directory, in a mount namespace of the
// child's own.
void MountFreshFileSystems(const std::vector<std::string>& directories) {
  if (directories.empty()) {
    return;
  }
  EnterMountNamespace();
  for (const auto& directory : directories) {
    if (mount("wendrop-test", directory.c_str(), "tmpfs", 0, nullptr) != 0) {
      CannotArrange("a file system of its own on " + directory);
    }
  }
}

bool BecomeBoardAccount();

// The first `processors` of those the process may run on.
void RunOnFirstProcessors(int processors) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (processors <= 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return;
  }
  cpu_set_t first;
  CPU_ZERO(&first);
  for (int processor = 0; processor < CPU_SETSIZE && processors > 0; ++processor) {
    if (CPU_ISSET(processor, &allowed)) {
      CPU_SET(processor, &first);
      --processors;
    }
  }
  if (sched_setaffinity(0, sizeof first, &first) != 0) {
    CannotArrange("a run on fewer processors");
  }
}

void LimitTo(int resource, long limit) {
  if (limit > 0) {
    const rlimit both{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(resource, &both);
  }
}

// The test's environment with `entries` ("NAME=value") added, each in place of a variable of
// its name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text = *variable;
    const std::string_view name = text.substr(0, text.find('=') + 1);
    const bool replaced = std::any_of(
        entries.begin(), entries.end(),
        [&](const std::string& entry) { return entry.compare(0, name.size(), name) == 0; });
    if (!replaced) {
      variables.emplace_back(text);
    }
  }
  variables.insert(variables.end(), entries.begin(), entries.end());
  return variables;
}

// Reads both ends until both have closed, each into its text; false when `deadline` came first.
// `poke` runs every `pokeEvery` meanwhile, when given, for as long as it gives true.
bool ReadBothUntilClosed(int outputEnd, int errorEnd, std::string& output, std::string& error,
                         std::chrono::steady_clock::time_point deadline,
                         const std::function<bool()>& poke, std::chrono::milliseconds pokeEvery) {
  pollfd ends[2] = {{outputEnd, POLLIN, 0}, {errorEnd, POLLIN, 0}};
  std::string* texts[2] = {&output, &error};
  char buffer[4096];
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return false;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (poke && poke()) {
      left = std::min(left, pokeEvery);
    }
    const int ready = poll(ends, 2, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready < 0 && errno != EINTR) {
      return true;
    }
    for (int i = 0; i < 2 && ready > 0; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) {
        continue;
      }
      const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ends[i].fd = -1;  // poll passes over a negative descriptor
        continue;
      }
      texts[i]->append(buffer, static_cast<std::size_t>(got));
    }
  }
  return true;
}

// The PC screen's size, which a terminal needs for the program to draw on it live.
constexpr unsigned short kPcScreenRows = 25;
constexpr unsigned short kPcScreenColumns = 80;

// A pseudo-terminal of `rows` by `columns`: the test's side, and the side a child's standard
// output goes to, raw, so that the bytes arrive as the child sent them. False, with the test
// failed, when there is none.
bool OpenTerminal(unsigned short rows, unsigned short columns, int& testSide, int& childSide) {
  testSide = posix_openpt(O_RDWR | O_NOCTTY);
  if (testSide < 0 || grantpt(testSide) != 0 || unlockpt(testSide) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return false;
  }
  childSide = open(ptsname(testSide), O_RDWR | O_NOCTTY);
  termios mode{};
  tcgetattr(childSide, &mode);
  cfmakeraw(&mode);
  tcsetattr(childSide, TCSANOW, &mode);
  const winsize size{rows, columns, 0, 0};
  ioctl(childSide, TIOCSWINSZ, &size);
  return true;
}

// The exit code, or for a child that a signal ended 128 plus its number, and the signal.
void NoteEnding(int status, ProgramRun& run) {
  if (WIFEXITED(status)) {
    run.exitStatus = WEXITSTATUS(status);
    return;
  }
  run.endingSignal = WTERMSIG(status);
  run.exitStatus = 128 + run.endingSignal;
}

// Reads what the child writes until it has closed both ends, within the time limit: a child
// past it is killed with every process it started, and the test fails.
void ReadUntilTheChildEnds(pid_t child, int outputEnd, int errorEnd, const std::string& what,
                           ProgramRun& run, const std::function<bool()>& poke = {},
                           std::chrono::milliseconds pokeEvery = std::chrono::milliseconds(10)) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kProgramTimeLimitSeconds);
  if (!ReadBothUntilClosed(outputEnd, errorEnd, run.output, run.error, deadline, poke, pokeEvery)) {
    kill(-child, SIGKILL);
    ADD_FAILURE() << what << " did not end within " << kProgramTimeLimitSeconds
                  << " seconds; killed it with all it started. Its output so far:\n"
                  << run.output << "\nand on standard error:\n"
                  << run.error;
  }
  if (outputEnd >= 0) {
    close(outputEnd);
  }
  close(errorEnd);
  int status = 0;
  waitpid(child, &status, 0);
  run.clockAfter = host::ReadWallClock();
  NoteEnding(status, run);
}

// A program's standard output and standard error: each `write` end is the program's, each
// `read` end the test's, the error's -1 when the test reads it through standard output's end,
// as when both are on one terminal.
struct StreamEnds {
  int outputRead = -1;
  int outputWrite = -1;
  int errorRead = -1;
  int errorWrite = -1;
};

// The streams where `conditions` put them: on one pseudo-terminal of the PC screen's size, or
// each on a pipe of its own, so that runs started at once share none. False, with the test
// failed and nothing left open, when they cannot be made.
bool MakeStreamEnds(const ProgramConditions& conditions, StreamEnds& ends) {
  int terminal = -1;
  int programSide = -1;
  if ((conditions.outputOnTerminal || conditions.errorOnTerminal) &&
      !OpenTerminal(kPcScreenRows, kPcScreenColumns, terminal, programSide)) {
    return false;
  }
  int outputPipe[2] = {-1, -1};
  int errorPipe[2] = {-1, -1};
  if ((!conditions.outputOnTerminal && pipe2(outputPipe, O_CLOEXEC) != 0) ||
      (!conditions.errorOnTerminal && pipe2(errorPipe, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    for (const int end : {terminal, programSide, outputPipe[0], outputPipe[1]}) {
      if (end >= 0) {
        close(end);
      }
    }
    return false;
  }
  if (conditions.outputOnTerminal) {
    ends.outputRead = terminal;
    ends.outputWrite = programSide;
  } else {
    ends.outputRead = outputPipe[0];
    ends.outputWrite = outputPipe[1];
  }
  if (conditions.errorOnTerminal) {
    ends.errorRead = conditions.outputOnTerminal ? -1 : terminal;
    ends.errorWrite = programSide;
  } else {
    ends.errorRead = errorPipe[0];
    ends.errorWrite = errorPipe[1];
  }
  return true;
}

// Runs the program under `conditions` with its streams on `ends`, and gives what came out.
ProgramRun RunOnEnds(const StreamEnds& ends, const std::string& program,
                     const std::vector<std::string>& arguments,
                     const ProgramConditions& conditions) {
  ProgramRun run;
  // What the child needs is made here: a child of a test that runs programs from several threads
  // at once must not allocate, since another thread may have held the allocator when it was
  // forked. (Only a read-only mount, which no such test asks for, forms texts in the child.)
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const std::vector<std::string> variables = EnvironmentWith(conditions.environment);
  std::vector<char*> envp;
  for (const auto& variable : variables) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  const std::string readOnlyDirectory =
      conditions.readOnlyDirectory.empty()
          ? ""
          : std::filesystem::absolute(conditions.readOnlyDirectory).string();
  const std::string signalPath =
      conditions.signalFile.empty()
          ? ""
          : std::filesystem::weakly_canonical(conditions.signalFile).string();
  const std::vector<int>& closed = conditions.closedStreams;
  run.clockBefore = host::ReadWallClock();
  const pid_t child = fork();
  if (child == 0) {
    // A process group of its own, so that a run past the time limit can be killed with every
    // process it started.
    setpgid(0, 0);
    close(ends.outputRead);
    if (ends.errorRead >= 0) {
      close(ends.errorRead);
    }
    if (std::find(closed.begin(), closed.end(), STDOUT_FILENO) != closed.end()) {
      // A copy of the pipe's end far above the streams, which the program keeps: the test
      // watches the run until it ends, even with its standard output closed.
      fcntl(ends.outputWrite, F_DUPFD, 100);
    }
    dup2(ends.outputWrite, STDOUT_FILENO);
    dup2(ends.errorWrite, STDERR_FILENO);
    close(ends.outputWrite);
    if (ends.errorWrite != ends.outputWrite) {
      close(ends.errorWrite);
    }
    const int input =
        conditions.input >= 0 ? static_cast<int>(conditions.input) : open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    for (const int stream : closed) {
      close(stream);
    }
    if (!readOnlyDirectory.empty()) {
      MountReadOnly(readOnlyDirectory);
    }
    RunOnFirstProcessors(conditions.processors);
    if (conditions.fileSizeLimit > 0) {
      LimitTo(RLIMIT_FSIZE, conditions.fileSizeLimit);
      // The signal a write past the limit sends starts at its default course, which ends the
      // process, so that what the run shows is the program's own handling of the limit.
      signal(SIGXFSZ, SIG_DFL);
    }
    if (conditions.asBoardAccount && !BecomeBoardAccount()) {
      CannotArrange("a run as the board's account");
    }
    // Last, so that nothing above runs short of them. The limit on descriptors counts from the
    // standard three, so none of the test's own may stand in the way.
    if (conditions.openFileLimit > 0) {
      for (int descriptor = STDERR_FILENO + 1; descriptor < 1024; ++descriptor) {
        close(descriptor);
      }
    }
    LimitTo(RLIMIT_AS, conditions.addressSpaceLimit);
    LimitTo(RLIMIT_NOFILE, conditions.openFileLimit);
    LimitTo(RLIMIT_NPROC, conditions.processLimit);
    if (conditions.pendingSignal > 0) {
      // The mask and what is pending both carry over into the program.
      signal(conditions.pendingSignal, SIG_DFL);
      sigset_t held;
      sigemptyset(&held);
      sigaddset(&held, conditions.pendingSignal);
      sigprocmask(SIG_BLOCK, &held, nullptr);
      kill(getpid(), conditions.pendingSignal);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(ends.outputWrite);
  if (ends.errorWrite != ends.outputWrite) {
    close(ends.errorWrite);
  }
  setpgid(child, child);  // also here, so the group stands before the first wait
  bool signalDue = !signalPath.empty();
  auto signalTime = std::chrono::steady_clock::time_point::max();
  // True while a signal is still to be sent, so that the reading looks again soon.
  const auto sendSignalWhenDue = [&] {
    if (!signalDue) {
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (signalTime == std::chrono::steady_clock::time_point::max() && conditions.signalAtSize > 0 &&
        HoldsAtLeast(signalPath, conditions.signalAtSize)) {
      signalTime = now;
    } else if (signalTime == std::chrono::steady_clock::time_point::max() &&
               conditions.signalAtSize == 0 && HoldsOpen(child, signalPath)) {
      // A moment more, so that the program is well into what it does with the file.
      signalTime = now + std::chrono::milliseconds(200);
    }
    if (now >= signalTime) {
      for (const int stream : closed) {
        std::error_code failed;
        run.closedStreamsAtSignal.push_back(
            std::filesystem::read_symlink(
                "/proc/" + std::to_string(child) + "/fd/" + std::to_string(stream), failed)
                .string());
      }
      kill(child, conditions.signalNumber);
      signalDue = false;
    }
    return signalDue;
  };
  const auto pokeWhileRunning = [&] {
    const bool signalStillDue = sendSignalWhenDue();
    if (conditions.watch) {
      conditions.watch(run);
    }
    return signalStillDue || static_cast<bool>(conditions.watch);
  };
  // A file that grows is watched without a pause: a large one is written in milliseconds.
  ReadUntilTheChildEnds(child, ends.outputRead, ends.errorRead, program, run, pokeWhileRunning,
                        std::chrono::milliseconds(conditions.signalAtSize > 0 ? 0 : 10));
  if (run.exitStatus == kNotArrangedStatus && run.error.rfind(kNotArrangedMark, 0) == 0) {
    run.notArranged = run.error.substr(std::strlen(kNotArrangedMark));
  }
  return run;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramConditions& conditions) {
  StreamEnds ends;
  if (!MakeStreamEnds(conditions, ends)) {
    return ProgramRun{};
  }
  return RunOnEnds(ends, program, arguments, conditions);
}

namespace {

// In the child: the variables of `entries`, each "NAME=value" set and each "NAME" unset.
void ChangeEnvironment(const std::vector<std::string>& entries) {
  for (const auto& entry : entries) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      unsetenv(entry.c_str());
    } else {
      setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
  }
}

// In the child: the board's account in place of root, so that the host's permissions and a
// plain user's walk hold. False when the account cannot be taken.
bool BecomeBoardAccount() {
  const auto account = static_cast<uid_t>(kBoardAccount);
  return geteuid() != 0 ||
         (setgroups(0, nullptr) == 0 && setresgid(account, account, account) == 0 &&
          setresuid(account, account, account) == 0);
}

}  // namespace

ProgramRun RunInChild(const std::function<int()>& body, const ChildConditions& conditions) {
  ProgramRun run;
  int readEnd = -1;
  int writeEnd = -1;
  int errorEnds[2];
  if (conditions.output == ChildOutput::Terminal) {
    if (!OpenTerminal(conditions.rows, conditions.columns, readEnd, writeEnd)) {
      return run;
    }
  } else if (int ends[2]; pipe2(ends, O_CLOEXEC) == 0) {
    readEnd = ends[0];
    writeEnd = ends[1];
  }
  if (conditions.errorOnTerminal && conditions.output == ChildOutput::Terminal) {
    errorEnds[0] = -1;  // read with standard output
    errorEnds[1] = writeEnd;
  } else if (writeEnd < 0 || pipe2(errorEnds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  if (conditions.output == ChildOutput::ClosedPipe) {
    close(readEnd);
    readEnd = -1;
  }
  run.clockBefore = host::ReadWallClock();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // so that a child past the time limit is killed with all it started
    if (readEnd >= 0) {
      close(readEnd);
    }
    if (errorEnds[0] >= 0) {
      close(errorEnds[0]);
    }
    dup2(writeEnd, STDOUT_FILENO);
    dup2(errorEnds[1], STDERR_FILENO);
    dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
    ChangeEnvironment(conditions.environment);
    MountFreshFileSystems(conditions.freshFileSystems);
    if (conditions.asBoardAccount && !BecomeBoardAccount()) {
      _exit(255);
    }
    if (conditions.fileSizeLimit > 0) {
      LimitTo(RLIMIT_FSIZE, conditions.fileSizeLimit);
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    }
    if (conditions.withoutCore) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
    }
    if (conditions.creationMask >= 0) {
      umask(static_cast<mode_t>(conditions.creationMask));
    }
    _exit(body());
  }
  close(writeEnd);
  if (errorEnds[1] != writeEnd) {
    close(errorEnds[1]);
  }
  setpgid(child, child);
  ReadUntilTheChildEnds(child, readEnd, errorEnds[0], "the child", run);
  if (run.exitStatus == kNotArrangedStatus && run.error.rfind(kNotArrangedMark, 0) == 0) {
    run.notArranged = run.error.substr(std::strlen(kNotArrangedMark));
  }
  return run;
}

}  // namespace wendrop
