/*
 * Client connection that forwards reads and writes to the socketio helpers with time-outs held in
 * atomics, and a flag that makes the read after a write wait before its first receive.
 */
#include "transport/TNamedPipeImpl.h"

#include "transport/SocketIo.h"

namespace hsdig::transport {

namespace {
constexpr socketio::ReadTexts kClientReadTexts{
    "TPipe: read failed",
    "getOverlappedResultWithTimeout errored GLE=",
    "getOverlappedResultWithTimeout failed",
};
}  // namespace

TNamedPipeImpl::TNamedPipeImpl(platform::UniqueFd socket) : socket_(std::move(socket)) {}

uint32_t TNamedPipeImpl::read(uint8_t* buffer, uint32_t length) {
  // Returns before touching the socket, so the pending flag stays as it was.
  if (length == 0) return 0;
  const uint32_t got =
      socketio::receive(socket_.get(), buffer, length, readTimeoutMs(), kClientReadTexts,
                        answerPending_.load(std::memory_order_relaxed));
  // Reached only when receive returned, also with 0; a thrown time-out keeps the flag set, so the
  // retried read waits first too.
  answerPending_.store(false, std::memory_order_relaxed);
  return got;
}

void TNamedPipeImpl::write(const uint8_t* buffer, uint32_t length) {
  socketio::sendAll(socket_.get(), buffer, length, writeTimeoutMs());
  // Set only once the whole request has gone out; a throwing sendAll leaves the flag unchanged.
  answerPending_.store(true, std::memory_order_relaxed);
}

// The two stores are separate, so a concurrent read or write may see one new value and one old.
void TNamedPipeImpl::setTimeouts(int32_t readTimeoutMs, int32_t writeTimeoutMs) {
  readTimeoutMs_.store(readTimeoutMs, std::memory_order_relaxed);
  writeTimeoutMs_.store(writeTimeoutMs, std::memory_order_relaxed);
}

}  // namespace hsdig::transport
