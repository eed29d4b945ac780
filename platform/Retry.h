// The one place where interrupted system calls are retried.
#pragma once

#include <poll.h>

#include <cerrno>
#include <chrono>

#include "platform/Syscalls.h"

namespace hsdig::platform {

// Calls `call` until it does not fail with EINTR and returns its last result.
// `call` reports failure the libc way: -1 with errno set.
template <class Call>
auto retryOnEintr(Call&& call) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

// poll() that resumes an interrupted wait with the time that is left, so the
// whole wait never exceeds `timeoutMs`. A negative `timeoutMs` waits without
// limit, however often it is interrupted. Returns what poll returns: the
// number of ready entries, 0 once the time is up, -1 with errno on failure
// (never EINTR).
inline int pollRetryingOnEintr(pollfd* fds, nfds_t count, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const bool limited = timeoutMs >= 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
  int left = timeoutMs;
  for (;;) {
    const int ready = sys::poll(fds, count, left);
    if (ready >= 0 || errno != EINTR) return ready;
    if (limited) {
      const auto remaining =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (remaining <= 0) return 0;
      left = static_cast<int>(remaining);
    }
  }
}

}  // namespace hsdig::platform
