/*
 * Puts standard input in binary mode, so the C runtime translates no line ends or Ctrl-Z.
 */
#include "host/byte_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace wendrop::host {

bool SetStandardInputToBytes(int& error) {
  errno = 0;
  if (_setmode(_fileno(stdin), _O_BINARY) == -1) {
    error = errno;
    return false;
  }
  return true;
}

}  // namespace wendrop::host
