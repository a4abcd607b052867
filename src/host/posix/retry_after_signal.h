#pragma once

// The one answer to a call into Linux that a signal interrupted: a signal whose handler returns
// can cut a call short before it has done anything, and the call then fails with EINTR, having
// changed nothing, so it is made anew.

#include <cerrno>

namespace wendrop::host {

// Makes `call()` until it gives something other than `failed`, or fails for another reason than
// a signal; gives the last result, with errno as that call left it. Async-signal-safe when the
// call is.
template <typename Failed, typename Call>
auto RetryAfterSignal(const Failed& failed, const Call& call) -> decltype(call()) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == failed && errno == EINTR);
  return result;
}

}  // namespace wendrop::host
