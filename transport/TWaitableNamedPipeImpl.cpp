/*
 * Implements the connection a server accepts. Reads drain a fixed read-ahead that is refilled from
 * the socket, and a wait set, built only when first asked for, joins the socket with a "ready"
 * event so that a poller also wakes for bytes already buffered. read keeps that event matched to
 * the read-ahead through updateReadyEvent. Writes go straight to the socket with the write
 * time-out and cancel descriptor.
 */
#include "transport/TWaitableNamedPipeImpl.h"

#include <sys/epoll.h>
#include <thrift/concurrency/Exception.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Diagnostic.h"
#include "platform/Syscalls.h"
#include "transport/SocketIo.h"
#include "transport/WaitSet.h"

namespace hsdig::transport {

namespace {

constexpr socketio::ReadTexts kServerReadTexts{
    "TPipe: ReadFile failed",
    "TPipe ::GetOverlappedResult errored GLE=",
    "TPipe: GetOverlappedResult failed",
};

}  // namespace

int TWaitableNamedPipeImpl::getNativeWaitHandle() const {
  if (waitSet_) return waitSet_.get();
  try {
    platform::EventFd ready;
    if (const int error = ready.create(); error != 0) eventCreationFailed(error);
    platform::UniqueFd waitSet(platform::sys::epoll_create1(EPOLL_CLOEXEC));
    if (!waitSet) eventCreationFailed(errno);
    addToWaitSet(waitSet.get(), socket_.get());
    addToWaitSet(waitSet.get(), ready.fd());
    // Members are assigned only after both registrations succeed, so a failure leaves them empty
    // and the next call retries.
    ready_ = std::move(ready);
    waitSet_ = std::move(waitSet);
  } catch (const std::exception&) {
    return -1;  // reported by eventCreationFailed
  }
  // Bytes read before the handle existed must already show as readable.
  updateReadyEvent();
  return waitSet_.get();
}

void TWaitableNamedPipeImpl::updateReadyEvent() const {
  if (ready_.fd() < 0) return;
  const bool wanted = begin_ < end_;
  // readySet_ mirrors the event, so it is set or reset only when the state changes.
  if (wanted == readySet_) return;
  if (wanted) {
    ready_.set();
  } else {
    ready_.reset();
  }
  readySet_ = wanted;
}

uint32_t TWaitableNamedPipeImpl::read(uint8_t* buffer, uint32_t length) {
  if (length == 0) return 0;
  if (begin_ == end_) {
    // An empty read-ahead and a large request skip the copy.
    if (length >= kReadAheadSize)
      return socketio::receive(socket_.get(), buffer, length, readTimeoutMs_, kServerReadTexts);
    const uint32_t got = socketio::receive(socket_.get(), readAhead_.data(), kReadAheadSize,
                                           readTimeoutMs_, kServerReadTexts);
    if (got == 0) return 0;
    begin_ = 0;
    end_ = got;
  }
  // Example: 300 bytes buffered and length 100 gives count 100 and begin_ 100, and the event stays
  // set.
  const uint32_t count = std::min(end_ - begin_, length);
  std::memcpy(buffer, readAhead_.data() + begin_, count);
  begin_ += count;
  if (begin_ == end_) {
    beginAsyncRead();
  } else {
    updateReadyEvent();
  }
  return count;
}

void TWaitableNamedPipeImpl::beginAsyncRead() {
  begin_ = end_ = 0;
  updateReadyEvent();
}

void TWaitableNamedPipeImpl::write(const uint8_t* buffer, uint32_t length) {
  socketio::sendAll(socket_.get(), buffer, length, writeTimeoutMs_, writeCancelFd_);
}

void TWaitableNamedPipeImpl::setTimeouts(int32_t readTimeoutMs, int32_t writeTimeoutMs) {
  readTimeoutMs_ = readTimeoutMs;
  writeTimeoutMs_ = writeTimeoutMs;
}

}  // namespace hsdig::transport
