/*
 * Client transport that resolves a pipe name once at construction and, on open, connects a
 * non-blocking Unix-domain socket, falling back to a bounded blocking connect when the server's
 * backlog is full, checks the server with the access verifier and then hands the socket to
 * TNamedPipeImpl. The second constructor wraps a connection already accepted by a server in a
 * TWaitableNamedPipeImpl. read and write go to the impl and throw NOT_OPEN while there is none.
 */
#include "transport/TPipe.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thrift/transport/TTransportException.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "contract/TransportConfiguration.h"
#include "platform/Diagnostic.h"
#include "platform/Retry.h"
#include "platform/Syscalls.h"
#include "transport/SocketAddress.h"
#include "transport/TLocalAuthException.h"
#include "transport/TNamedPipeImpl.h"
#include "transport/TWaitableNamedPipeImpl.h"

namespace hsdig::transport {

namespace {

using apache::thrift::transport::TTransportException;

std::shared_ptr<apache::thrift::TConfiguration> orContract(
    std::shared_ptr<apache::thrift::TConfiguration> config) {
  return config ? std::move(config) : contract::makeTransportConfiguration();
}

[[noreturn]] void openFailed(int error) {
  platform::reportErrno("TPipe::open ::CreateFile errored GLE=", error);
  throw TTransportException(TTransportException::NOT_OPEN, "Unable to open pipe");
}

// E.g. 2500 ms gives tv_sec 2 and tv_usec 500000; a zero value means no limit.
int setSendTimeout(int fd, std::chrono::milliseconds timeout) {
  timeval value{};
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) == 0 ? 0 : errno;
}

int setBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return errno;
  // Only O_NONBLOCK changes; the other status flags are kept.
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, wanted) == 0 ? 0 : errno;
}

// The server's backlog is full. A blocking connect on a Unix-domain socket
// sleeps in the kernel until the backlog has room, bounded by the socket's
// send time-out, so the wait and the retry are one call that wakes as soon as
// a place is free. Returns 0 once connected, else the errno of the wait.
int waitForRoomAndConnect(int fd, const SocketAddress& address, int32_t waitTimeoutMs) {
  // With no wait allowed the EAGAIN stands and open fails with it.
  if (waitTimeoutMs < 1) return EAGAIN;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitTimeoutMs);
  if (const int error = setBlocking(fd, true); error != 0) return error;
  // An interrupted wait is resumed with the time that is left, so the whole
  // wait stays within waitTimeoutMs.
  const int rc = platform::retryOnEintr([&] {
    // Rounded up so that e.g. 0.4 ms left becomes 1 ms and not 0, which SO_SNDTIMEO would take as
    // no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // The deadline has passed across interrupted tries: give up with EAGAIN.
    if (left.count() <= 0) {
      errno = EAGAIN;
      return -1;
    }
    if (const int error = setSendTimeout(fd, left); error != 0) {
      errno = error;
      return -1;
    }
    return platform::sys::connect(fd, address.get(), address.length());
  });
  const int result = rc == 0 ? 0 : errno;
  // Only after success are the send time-out cleared and non-blocking mode restored for the
  // socketio calls; a failed socket is discarded by open anyway.
  if (result == 0) {
    if (const int error = setSendTimeout(fd, std::chrono::milliseconds(0)); error != 0)
      return error;
    if (const int error = setBlocking(fd, false); error != 0) return error;
  }
  return result;
}

}  // namespace

TPipe::TPipe(const std::string& pipeName, std::shared_ptr<apache::thrift::TConfiguration> config)
    : TVirtualTransport(orContract(std::move(config))), path_(resolvePipePath(pipeName)) {}

TPipe::TPipe(platform::UniqueFd connection, std::shared_ptr<apache::thrift::TConfiguration> config)
    : TVirtualTransport(orContract(std::move(config))),
      impl_(std::make_shared<TWaitableNamedPipeImpl>(std::move(connection))) {}

TPipe::~TPipe() = default;

void TPipe::open() {
  // A second open on an open pipe does nothing.
  if (isOpen()) return;
  // A name refused or too long at construction fails only now, with the errno it resolved to.
  if (path_.error != 0) openFailed(path_.error);
  const SocketAddress address(path_.path);

  platform::UniqueFd socket(
      platform::sys::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) openFailed(errno);
  const int rc = platform::retryOnEintr(
      [&] { return platform::sys::connect(socket.get(), address.get(), address.length()); });
  // A non-blocking connect answers EAGAIN when the server's backlog is full; other failures end
  // open.
  int error = rc == 0 ? 0 : errno;
  if (error == EAGAIN) error = waitForRoomAndConnect(socket.get(), address, waitTimeoutMs_);
  if (error != 0) openFailed(error);

  // On refusal the socket is closed as it goes out of scope and impl_ stays empty, so the pipe
  // remains closed.
  if (!verifier_->verify(socket.get())) throw TLocalAuthException("Server isn't trusted!");
  impl_ = std::make_shared<TNamedPipeImpl>(std::move(socket));
}

void TPipe::close() {
  // Releases this pipe's hold on the connection; read and write then throw NOT_OPEN.
  impl_.reset();
}

uint32_t TPipe::read(uint8_t* buffer, uint32_t length) {
  if (!impl_)
    throw TTransportException(TTransportException::NOT_OPEN, "Called read on non-open pipe");
  return impl_->read(buffer, length);
}

void TPipe::write(const uint8_t* buffer, uint32_t length) {
  if (!impl_)
    throw TTransportException(TTransportException::NOT_OPEN, "Called write on non-open pipe");
  impl_->write(buffer, length);
}

void TPipe::setAccessVerifier(const TPureAccessVerifier* verifier) {
  // Null restores the default verifier.
  verifier_ = verifier ? verifier : &defaultVerifier_;
}

void TPipe::setTimeouts(int32_t readTimeoutMs, int32_t writeTimeoutMs) {
  // While closed the values are dropped; the impl made by a later open starts with -1 for both.
  if (impl_) impl_->setTimeouts(readTimeoutMs, writeTimeoutMs);
}

}  // namespace hsdig::transport
