#include "server/ServerReadWatch.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include "platform/Diagnostic.h"
#include "platform/Syscalls.h"
#include "server/ConcurrentProcessorEventHandler.h"
#include "transport/FrameLength.h"

namespace hsdig {

using apache::thrift::protocol::TProtocolException;
using apache::thrift::transport::TTransportException;

ServerReadWatch::ServerReadWatch(
    TConcurrentServer& server,
    std::shared_ptr<apache::thrift::server::TServerEventHandler> eventHandler,
    std::shared_ptr<apache::thrift::protocol::TProtocol> inputProtocol,
    std::shared_ptr<apache::thrift::protocol::TProtocol> outputProtocol,
    std::shared_ptr<apache::thrift::transport::TMemoryBuffer> inputBuffer,
    std::shared_ptr<transport::TPipe> connection, std::shared_ptr<TConcurrentProcessor> processor,
    uint32_t maxFrameSize)
    : server_(server),
      eventHandler_(std::move(eventHandler)),
      inputProtocol_(std::move(inputProtocol)),
      outputProtocol_(std::move(outputProtocol)),
      inputBuffer_(std::move(inputBuffer)),
      connection_(std::move(connection)),
      processor_(std::move(processor)),
      maxFrameSize_(maxFrameSize),
      frameBuffer_(new uint8_t[kInitialBufferSize]),
      capacity_(kInitialBufferSize) {
  if (outputProtocol_) {
    replyTransport_ =
        dynamic_cast<transport::TStreamingFramedTransport*>(outputProtocol_->getTransport().get());
  }
  if (eventHandler_) {
    connectionContext_ = eventHandler_->createContext(inputProtocol_, outputProtocol_);
  }
}

ServerReadWatch::~ServerReadWatch() {
  if (eventHandler_) {
    eventHandler_->deleteContext(connectionContext_, inputProtocol_, outputProtocol_);
  }
}

bool ServerReadWatch::serving() const {
  return !dying_.load() && inFlight_.load() < kMaxRequestsInFlight;
}

int ServerReadWatch::getWaitHandle() {
  // The socket itself: polling it costs less than polling the pipe's own
  // wait handle, and bytes already in the read-ahead count through isReady.
  return serving() && connection_->isOpen() ? connection_->getPipeHandle() : -1;
}

bool ServerReadWatch::isReady() {
  return serving() && (nextFrameComplete_ || connection_->isBufferedDataAvailable());
}

void ServerReadWatch::cancel() noexcept {
  const int fd = connection_->getPipeHandle();
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

bool ServerReadWatch::moreBytesWaiting() const {
  if (connection_->isBufferedDataAvailable()) return true;
  pollfd probe{connection_->getPipeHandle(), POLLIN, 0};
  return probe.fd >= 0 && platform::sys::poll(&probe, 1, 0) > 0;
}

void ServerReadWatch::growForPayload() {
  // Doubling keeps the copies to about the frame's size in all, and memory
  // is taken only as fast as the client delivers bytes.
  const uint64_t frameEnd = uint64_t{4} + frameSize_;
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(frameEnd, uint64_t{capacity_} * 2));
  std::unique_ptr<uint8_t[]> grown(new uint8_t[wanted]);
  std::memcpy(grown.get(), frameBuffer_.get(), bytesBuffered_);
  frameBuffer_.swap(grown);
  capacity_ = wanted;
}

void ServerReadWatch::readMore() {
  if (bytesBuffered_ == capacity_) growForPayload();
  const uint32_t room = capacity_ - bytesBuffered_;
  const uint32_t got = connection_->read(frameBuffer_.get() + bytesBuffered_, room);
  if (got == 0) {
    throw TTransportException(TTransportException::END_OF_FILE, "No more data to read.");
  }
  bytesBuffered_ += got;
}

void ServerReadWatch::dropHandedOverFrame() {
  if (readState_ != ReadState::kFrameHandedOver) return;
  nextFrameComplete_ = false;
  const uint32_t used = 4 + frameSize_;
  std::memmove(frameBuffer_.get(), frameBuffer_.get() + used, bytesBuffered_ - used);
  bytesBuffered_ -= used;
  readState_ = ReadState::kReadingLength;
}

bool ServerReadWatch::readFrame() {
  dropHandedOverFrame();
  bool readThisCall = false;
  if (readState_ == ReadState::kReadingLength) {
    if (bytesBuffered_ < 4) {
      readMore();
      readThisCall = true;
      if (bytesBuffered_ < 4) return false;
    }
    frameSize_ = transport::decodeFrameLength(frameBuffer_.get());
    if (frameSize_ > maxFrameSize_) {
      platform::reportLine("Giant frame requested.");
      throw TProtocolException(TProtocolException::SIZE_LIMIT, "Giant frame\n");
    }
    readState_ = ReadState::kReadingPayload;
  }
  // kReadingPayload: one read when woken for it, further ones only while
  // bytes already wait (they cannot block), so a client that stops in the
  // middle of a frame holds up nobody; and at most kReadsPerWake, so one
  // fast sender of a large frame cannot keep the leader to itself.
  for (int reads = readThisCall ? 1 : 0; bytesBuffered_ - 4 < frameSize_; ++reads) {
    if (reads >= kReadsPerWake || (reads > 0 && !moreBytesWaiting())) return false;
    readMore();
  }
  const uint64_t afterFrame = uint64_t{4} + frameSize_;
  if (afterFrame + 4 <= bytesBuffered_) {
    const uint64_t nextSize = transport::decodeFrameLength(frameBuffer_.get() + afterFrame);
    nextFrameComplete_ = afterFrame + 4 + nextSize <= bytesBuffered_;
  }
  inputBuffer_->resetBuffer(frameBuffer_.get() + 4, frameSize_,
                            apache::thrift::transport::TMemoryBuffer::OBSERVE);
  readState_ = ReadState::kFrameHandedOver;
  return true;
}

void ServerReadWatch::releaseIdleMemory() {
  if (capacity_ <= kInitialBufferSize) return;
  // The frame handed over last was read completely before the lock was
  // handed back; only the bytes after it are still wanted.
  dropHandedOverFrame();
  if (bytesBuffered_ > kInitialBufferSize) return;
  std::unique_ptr<uint8_t[]> small(new uint8_t[kInitialBufferSize]);
  std::memcpy(small.get(), frameBuffer_.get(), bytesBuffered_);
  frameBuffer_.swap(small);
  capacity_ = kInitialBufferSize;
}

void ServerReadWatch::requestFinished() {
  if (inFlight_.fetch_sub(1) == kMaxRequestsInFlight && !dying_.load()) {
    controller_->postRefresh();
  }
}

void ServerReadWatch::dieAfterReplyFailure() {
  if (dying_.exchange(true)) return;
  cancel();
  controller_->scheduleRemoval(this);
}

void ServerReadWatch::process(UniqueGuard& guard) {
  // Keeps this task alive through a removal that happens inside the call.
  std::shared_ptr<ServerReadWatch> self = shared_from_this();
  if (dying_.load()) {
    // Removal is on its way; the worker's controller runs it first.
    if (guard.owns_lock()) guard.unlock();
    return;
  }
  ConcurrentProcessorEventHandler serverContext(guard, connectionLock_, multiTask_);
  bool inFlight = false;
  try {
    if (!readFrame()) {
      if (guard.owns_lock()) guard.unlock();
      return;
    }
    // At the limit the connection leaves the wait set before the lock is
    // handed back; the request that brings it below the limit restores it.
    inFlight = true;
    if (inFlight_.fetch_add(1) + 1 >= kMaxRequestsInFlight) multiTask_->refreshHandles();
    if (eventHandler_) eventHandler_->processContext(connectionContext_, connection_);
    const uint64_t requestBytes = uint64_t{4} + frameSize_;
    if (processor_->process(inputProtocol_, outputProtocol_, &serverContext, connectionContext_)) {
      const uint64_t replyBytes =
          replyTransport_ ? replyTransport_->takeLastFlushedFrameBytes() : 0;
      if (std::max(requestBytes, replyBytes) >= kLargeFrameBytes) multiTask_->noteLargeFrame();
      inFlight = false;
      requestFinished();
      return;
    }
    platform::reportLine("ServerReadWatch: Stream header is corrupt.");
    throw TProtocolException(TProtocolException::INVALID_DATA, "Corrupt stream\n");
  } catch (...) {
    if (inFlight) requestFinished();
    if (serverContext.released()) {
      platform::reportLine(
          "ServerReadWatch: Either the callback, or the output caused an exception.  "
          "Scheduling a connection death");
      dieAfterReplyFailure();
    } else {
      platform::reportLine("ServerReadWatch read failed.  Killing connection.");
      // A connection is removed, and its room given back, exactly once: a
      // request of the same connection that fails in another thread may
      // already have scheduled the removal.
      if (!dying_.exchange(true)) {
        multiTask_->removeIOTask(this, guard);
        if (guard.owns_lock()) guard.unlock();
        controller_->releaseRoom();
      } else if (guard.owns_lock()) {
        guard.unlock();
      }
    }
  }
}

}  // namespace hsdig
