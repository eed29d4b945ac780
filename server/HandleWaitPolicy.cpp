/*
 * Copies the handles into a fixed pollfd array, polls them for input and turns the result into the
 * lowest ready index, plus the other ready ones when asked.
 */
#include "server/HandleWaitPolicy.h"

#include <poll.h>

#include <cerrno>
#include <string>

#include <thrift/transport/TTransportException.h>

#include "platform/Diagnostic.h"
#include "platform/Retry.h"

namespace hsdig {

namespace {

// Writes the errno diagnostic first, then throws an UNKNOWN transport exception.
[[noreturn]] void fail(int error) {
  const char* what = "SelectPolicy<TPipeServer>::wait_for_multiple() ";
  platform::reportErrno(what, error);
  throw apache::thrift::transport::TTransportException(
      apache::thrift::transport::TTransportException::UNKNOWN,
      "Unknown: " + platform::errnoText("", error));
}

}  // namespace

int PollWaitPolicy::wait_for_multiple(const int* handles, std::size_t count, int timeoutMs,
                                      std::vector<int>* alsoReady) {
  // The array holds kMaxHandles entries, so a larger count fails as EINVAL before anything is
  // copied.
  if (count > kMaxHandles) fail(EINVAL);
  pollfd fds[kMaxHandles];
  for (std::size_t i = 0; i < count; ++i) fds[i] = pollfd{handles[i], POLLIN, 0};

  const int ready = platform::pollRetryingOnEintr(fds, static_cast<nfds_t>(count), timeoutMs);
  if (ready == 0) return -1;
  if (ready < 0) fail(errno);
  // POLLNVAL (a handle closed under the wait) counts as ready: the task's
  // own read then fails and takes its failure path.
  int first = -1;
  for (std::size_t i = 0; i < count; ++i) {
    if (fds[i].revents != 0) {
      first = static_cast<int>(i);
      break;
    }
  }
  if (alsoReady != nullptr && first >= 0) {
    // Ready indices 1, 3 and 5 give first 1 and append 5 then 3; popping from the back serves 3
    // before 5.
    for (std::size_t i = count; i-- > static_cast<std::size_t>(first) + 1;) {
      if (fds[i].revents != 0) alsoReady->push_back(static_cast<int>(i));
    }
  }
  return first;
}

}  // namespace hsdig
