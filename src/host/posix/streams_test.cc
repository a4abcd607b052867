#include "host/streams.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/byte_streams.h"
#include "host/errors.h"
#include "test_support.h"

namespace wendrop::host {

namespace {

// In a child: the stream's number closed, the null device kept from taking its place (no number
// left below the limit on descriptors), then a file opened, which takes the number. Gives 0 when
// every write to the stream was refused as a closed stream's; the file must stay empty.
int WriteWhereAFileTookTheStreamsPlace(int stream) {
  close(stream);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const rlimit noneLeft{static_cast<rlim_t>(stream), limit.rlim_max};
  setrlimit(RLIMIT_NOFILE, &noneLeft);
  OpenClosedStandardStreams();
  setrlimit(RLIMIT_NOFILE, &limit);
  if (open("taken.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644) != stream) {
    return 3;
  }
  const std::string closed = ErrorText(EBADF);
  if (stream == STDOUT_FILENO) {
    WriteToOutputFromSignal("the screen\n");
    const bool refused = WriteToOutput("the screen\n") == closed &&
                         WriteToOutputStream("a page\n") == closed &&
                         StartedWithout(StandardStream::Output);
    return refused ? 0 : 4;
  }
  WriteToErrorFromSignal("wendrop: stopped by SIGTERM\n");
  WriteToErrorStream("wendrop-view: a line\n");
  const bool refused =
      WriteToError("wendrop: a line\n") == closed && StartedWithout(StandardStream::Error);
  return refused ? 0 : 4;
}

}  // namespace

using StandardStreamsTest = TempDirTest;

// Should the null device be missing, a file the program opens takes the number of a stream it
// was started without; the screen and the lines for standard error must not land in it.
TEST_F(StandardStreamsTest, AStreamStartedClosedIsNeverWrittenWhateverTakesItsNumber) {
  for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(stream);
    const ProgramRun run =
        RunInChild([stream] { return WriteWhereAFileTookTheStreamsPlace(stream); });
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ("", ReadHostFile("taken.txt"));
  }
}

}  // namespace wendrop::host
