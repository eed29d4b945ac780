/*
 * Polls one descriptor, resuming interrupted waits, and maps poll's result to ready, timed out or
 * failed.
 */
#include "platform/Wait.h"

#include <poll.h>

#include "platform/Retry.h"

namespace hsdig::platform {

WaitResult waitForDescriptor(int fd, short events, int timeoutMs) {
  pollfd entry{fd, events, 0};
  // Zero and negative timeouts both wait without limit.
  const int rc = pollRetryingOnEintr(&entry, 1, timeoutMs >= 1 ? timeoutMs : -1);
  if (rc > 0) return WaitResult::kReady;
  if (rc == 0) return WaitResult::kTimedOut;
  return WaitResult::kFailed;
}

}  // namespace hsdig::platform
