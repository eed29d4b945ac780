/*
 * Reads and sends on a non-blocking socket by trying the system call first and waiting with poll
 * only when the kernel answers EAGAIN or EWOULDBLOCK, through await for reads and awaitRoom for
 * writes. Every failed or expired wait is reported and thrown as a TTransportException whose kind
 * tells a time-out, a cancellation and other failures apart.
 */
#include "transport/SocketIo.h"

#include <poll.h>
#include <sys/socket.h>
#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <cerrno>

#include "platform/Diagnostic.h"
#include "platform/Retry.h"
#include "platform/Syscalls.h"
#include "platform/Wait.h"

namespace hsdig::transport::socketio {

namespace {

using apache::thrift::transport::TTransportException;

// These texts belong to waits with a time-out; await takes the caller's own texts only when
// timeoutMs is below 1, while kTimedOut serves every case.
constexpr const char* kWaitDiagnostic = "getOverlappedResultWithTimeout errored GLE=";
constexpr const char* kWaitFailed = "getOverlappedResultWithTimeout failed";
constexpr const char* kTimedOut = "getOverlappedResultWithTimeout timed out";

// Waits for the socket; with a time-out the failures are those of a timed
// overlapped result, without one they are the caller's.
void await(int fd, short events, int32_t timeoutMs, const char* blockingDiagnostic,
           const char* blockingFailed) {
  switch (platform::waitForDescriptor(fd, events, timeoutMs)) {
    case platform::WaitResult::kReady:
      return;
    case platform::WaitResult::kTimedOut:
      platform::reportLine(kTimedOut);
      throw TTransportException(TTransportException::TIMED_OUT, kTimedOut);
    case platform::WaitResult::kFailed: {
      // Saved before anything is reported, so the report and the exception both carry the
      // failure's own value.
      const int error = errno;
      // Any value below 1 (0 or -1) is a wait without limit, so the caller's texts apply, e.g.
      // timeoutMs 0 reports blockingDiagnostic.
      const bool timed = timeoutMs >= 1;
      platform::reportErrno(timed ? kWaitDiagnostic : blockingDiagnostic, error);
      throw TTransportException(TTransportException::UNKNOWN, timed ? kWaitFailed : blockingFailed);
    }
  }
}

// Waits for room to write, or for `cancelFd` to ask the write to give up.
void awaitRoom(int fd, int32_t timeoutMs, int cancelFd) {
  // Without a cancel descriptor the write waits like a read, but always with the timed texts,
  // whatever timeoutMs is.
  if (cancelFd < 0) {
    await(fd, POLLOUT, timeoutMs, kWaitDiagnostic, kWaitFailed);
    return;
  }
  pollfd waits[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
  // A time-out below 1 becomes -1, poll's wait without limit; a 0 passed on would make poll return
  // at once.
  const int ready = platform::pollRetryingOnEintr(waits, 2, timeoutMs >= 1 ? timeoutMs : -1);
  if (ready < 0) {
    platform::reportErrno(kWaitDiagnostic, errno);
    throw TTransportException(TTransportException::UNKNOWN, kWaitFailed);
  }
  if (ready == 0) {
    platform::reportLine(kTimedOut);
    throw TTransportException(TTransportException::TIMED_OUT, kTimedOut);
  }
  // Tested after the time-out and the failure: when both entries are ready, cancellation wins even
  // though the socket has room.
  if (waits[1].revents != 0) {
    platform::reportLine("TPipe: write cancelled");
    throw TTransportException(TTransportException::INTERRUPTED, "TPipe: write cancelled");
  }
}

}  // namespace

// Returns after one successful recv, so fewer than `length` bytes may come back.
uint32_t receive(int fd, uint8_t* buffer, uint32_t length, int32_t timeoutMs,
                 const ReadTexts& texts, bool waitFirst) {
  if (waitFirst)
    await(fd, POLLIN, timeoutMs, texts.blockingWaitDiagnostic, texts.blockingWaitFailed);
  for (;;) {
    const ssize_t got =
        platform::retryOnEintr([&] { return platform::sys::recv(fd, buffer, length, 0); });
    // 0 is the end of the stream and is returned as such.
    if (got >= 0) return static_cast<uint32_t>(got);
    const int error = errno;
    // Nothing there yet: wait, then try again; a time-out throws from await and leaves later data
    // in the socket for the next call.
    if (error == EAGAIN || error == EWOULDBLOCK) {
      await(fd, POLLIN, timeoutMs, texts.blockingWaitDiagnostic, texts.blockingWaitFailed);
      continue;
    }
    platform::reportErrno("TPipe ::ReadFile errored GLE=", error);
    throw TTransportException(TTransportException::UNKNOWN, texts.readFailed);
  }
}

void sendAll(int fd, const uint8_t* buffer, uint32_t length, int32_t timeoutMs, int cancelFd) {
  uint32_t written = 0;
  while (written < length) {
    // MSG_NOSIGNAL turns a vanished peer into EPIPE, which reaches the throw below instead of a
    // signal.
    const ssize_t sent = platform::retryOnEintr(
        [&] { return platform::sys::send(fd, buffer + written, length - written, MSG_NOSIGNAL); });
    if (sent >= 0) {
      // A partial send moves on: length 10, sent 4, the next send starts at buffer + 4 with 6
      // bytes.
      written += static_cast<uint32_t>(sent);
      continue;
    }
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      awaitRoom(fd, timeoutMs, cancelFd);
      continue;
    }
    platform::reportErrno("TPipe ::WriteFile errored GLE=", error);
    throw TTransportException(TTransportException::UNKNOWN, "TPipe: write failed");
  }
}

}  // namespace hsdig::transport::socketio
