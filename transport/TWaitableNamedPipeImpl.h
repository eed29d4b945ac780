// A connection accepted by a server, built for a server that waits on many
// connections at once with poll().
//
// Reads go through a 1024-byte read-ahead. While the read-ahead is empty the
// socket's kernel buffer plays the part of an outstanding read: nothing is
// lost and nothing is copied early. The native wait handle is an epoll
// descriptor over the socket and a "ready" event; it polls readable when
// bytes wait in the read-ahead, when the kernel holds data, and at the end of
// the stream or an error. Bytes already pulled into user space never wake a
// poll on the bare socket, which is why the handle is not the socket itself.
//
// The wait handle and its event are made on first use, so that a connection
// costs one descriptor, its socket, to a server that polls the socket and
// asks isBufferedDataAvailable() instead (the concurrent server does).
//
// A read that finds the read-ahead empty and is asked for at least 1024 bytes
// receives straight into the caller's buffer; the bytes and their order are
// the same, only the copy is saved.
//
// Threads: one thread reads at a time; another thread may write meanwhile.
#pragma once

#include <array>

#include "platform/EventFd.h"
#include "platform/UniqueFd.h"
#include "transport/TPipeImpl.h"

namespace hsdig::transport {

class TWaitableNamedPipeImpl : public TPipeImpl {
 public:
  static constexpr uint32_t kReadAheadSize = 1024;

  // Takes the accepted, non-blocking socket; makes no other descriptor.
  explicit TWaitableNamedPipeImpl(platform::UniqueFd socket) : socket_(std::move(socket)) {}

  // Returns buffered bytes first; when none are buffered, waits for the next
  // bytes (up to the read time-out, which accepted connections leave unset).
  // Returns 0 once the peer has ended the stream.
  uint32_t read(uint8_t* buffer, uint32_t length) override;
  // Writes every byte. A write that waits for room longer than the write
  // time-out, or finds the cancel event set while it waits, fails with
  // TTransportException; a write that never waits succeeds whatever the
  // cancel event says.
  void write(const uint8_t* buffer, uint32_t length) override;
  int getPipeHandle() const override { return socket_.get(); }
  void setTimeouts(int32_t readTimeoutMs, int32_t writeTimeoutMs) override;
  bool isBufferedDataAvailable() const override { return begin_ < end_; }
  // Made on first use, from the thread that reads. When it cannot be made:
  // "TManualResetEvent unable to create event, GLE=" is reported and -1
  // returned; a later call tries again.
  int getNativeWaitHandle() const override;
  // A descriptor (borrowed; it must outlive the pipe) that polls readable
  // once waiting writes must give up, or -1.
  void setWriteCancelHandle(int fd) override { writeCancelFd_ = fd; }

 private:
  // Called when the read-ahead has been handed out completely: from now on
  // the wait handle follows the socket alone.
  void beginAsyncRead();
  void updateReadyEvent() const;

  platform::UniqueFd socket_;
  mutable platform::EventFd ready_;     // set while begin_ < end_, once made
  mutable platform::UniqueFd waitSet_;  // epoll over socket_ and ready_, once made
  mutable bool readySet_ = false;
  int writeCancelFd_ = -1;
  std::array<uint8_t, kReadAheadSize> readAhead_{};
  uint32_t begin_ = 0;
  uint32_t end_ = 0;
  int32_t writeTimeoutMs_ = -1;
  int32_t readTimeoutMs_ = -1;
};

}  // namespace hsdig::transport
