// One connection of a worker: assembles request frames from the pipe and
// hands each complete frame to the connection's processor.
//
// Frame reading is an explicit state machine (kReadingLength, kReadingPayload,
// kFrameHandedOver). The frame buffer starts at 1024 bytes and grows, as the
// bytes of a larger frame arrive, up to kMaxFrameSize payload bytes; a larger
// length ends the connection. A length alone never makes the buffer grow, so
// a header that announces a huge frame costs nothing until its bytes come. A
// whole frame is decoded in place through a memory buffer that points into
// the frame buffer. When the bytes after a frame already hold the next whole
// frame, isReady() lets the worker serve it without a wait.
//
// A process call never blocks the worker on a slow client: it reads once
// when woken, and reads again for the payload only when more bytes are
// already waiting, up to kReadsPerWake reads.
//
// At most kMaxRequestsInFlight requests of one connection run at once. At
// that limit the connection is not read again (its wait handle is -1) until
// one of them has answered, so a client that pipelines requests and never
// reads the replies ties up that many threads, not the worker.
//
// A connection whose reply cannot be written (the client went away, stopped
// reading past the server's reply stall time-out, or the server stops) dies:
// its socket is shut down, so that its other requests fail at once, and its
// removal is queued with the worker's controller. A dying connection is
// never ready and has no wait handle.
//
// A large frame buffer is kept while the connection goes on using it, and
// given back by releaseIdleMemory once the worker has seen no large frame
// for a while (IOMultiTask::noteLargeFrame).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <thrift/protocol/TProtocol.h>
#include <thrift/server/TServer.h>
#include <thrift/transport/TBufferTransports.h>

#include "server/HandleWaitPolicy.h"
#include "server/IOMultiTask.h"
#include "server/IOTaskController.h"
#include "server/TConcurrentProcessor.h"
#include "transport/TPipe.h"
#include "transport/TStreamingFramedTransport.h"

namespace hsdig {

class TConcurrentServer;

class ServerReadWatch : public IOTask, public std::enable_shared_from_this<ServerReadWatch> {
 public:
  using MultiTask = IOMultiTask<PollWaitPolicy>;
  using Controller = IOTaskController<PollWaitPolicy>;

  enum class ReadState : int32_t {
    kReadingLength = 1000,
    kReadingPayload = 1001,
    kFrameHandedOver = 1002,
  };
  static constexpr uint32_t kInitialBufferSize = 1024;
  static constexpr int32_t kMaxRequestsInFlight = 4;
  // Reads of one connection per wake-up at most (see readFrame).
  static constexpr int kReadsPerWake = 8;
  // A request or reply frame of at least this size counts as large: the
  // memory it took is kept warm for the next one and given back only once
  // the worker has seen no large frame for a while.
  static constexpr uint64_t kLargeFrameBytes = 1 << 20;

  ServerReadWatch(TConcurrentServer& server,
                  std::shared_ptr<apache::thrift::server::TServerEventHandler> eventHandler,
                  std::shared_ptr<apache::thrift::protocol::TProtocol> inputProtocol,
                  std::shared_ptr<apache::thrift::protocol::TProtocol> outputProtocol,
                  std::shared_ptr<apache::thrift::transport::TMemoryBuffer> inputBuffer,
                  std::shared_ptr<transport::TPipe> connection,
                  std::shared_ptr<TConcurrentProcessor> processor, uint32_t maxFrameSize);
  ~ServerReadWatch() override;

  int getWaitHandle() override;
  void process(UniqueGuard& guard) override;
  // A whole frame waits in the frame buffer, or bytes wait in the pipe's
  // read-ahead (which the socket's readiness does not show); never while
  // the connection is dying or at its limit of requests in flight.
  bool isReady() override;
  void releaseIdleMemory() override;

  // Shuts the connection's socket down: reads see the end of the stream and
  // writes fail at once. Any thread; the socket stays open until the watch
  // goes.
  void cancel() noexcept;

  // The worker that holds this connection (set while it is being placed).
  void setWorker(MultiTask* multiTask, Controller* controller) {
    multiTask_ = multiTask;
    controller_ = controller;
  }

  // Test view: the frame buffer's size in bytes.
  uint32_t frameBufferCapacity() const { return capacity_; }

 private:
  // Advances the frame state machine; true when a whole frame is in place.
  bool readFrame();
  void dropHandedOverFrame();
  void readMore();
  void growForPayload();
  bool moreBytesWaiting() const;
  bool serving() const;
  // Counts a request out of flight; the first one below the limit has the
  // connection's wait handle restored.
  void requestFinished();
  // After a reply failed: the connection dies, once.
  void dieAfterReplyFailure();

  TConcurrentServer& server_;
  std::shared_ptr<apache::thrift::server::TServerEventHandler> eventHandler_;
  std::shared_ptr<apache::thrift::protocol::TProtocol> inputProtocol_;
  std::shared_ptr<apache::thrift::protocol::TProtocol> outputProtocol_;
  std::shared_ptr<apache::thrift::transport::TMemoryBuffer> inputBuffer_;
  std::shared_ptr<transport::TPipe> connection_;
  std::shared_ptr<TConcurrentProcessor> processor_;
  // The reply transport when it reports its frame sizes, else null.
  transport::TStreamingFramedTransport* replyTransport_ = nullptr;
  void* connectionContext_ = nullptr;
  MultiTask* multiTask_ = nullptr;
  Controller* controller_ = nullptr;
  std::mutex connectionLock_;
  // Set once by whichever failure path removes the connection first.
  std::atomic<bool> dying_{false};
  std::atomic<int32_t> inFlight_{0};
  const uint32_t maxFrameSize_;
  // Frame state; touched only by the leader holding the worker's wait lock.
  uint32_t frameSize_ = 0;
  uint32_t bytesBuffered_ = 0;
  bool nextFrameComplete_ = false;
  ReadState readState_ = ReadState::kReadingLength;
  std::unique_ptr<uint8_t[]> frameBuffer_;
  uint32_t capacity_ = 0;
};

}  // namespace hsdig
