// Fuzzes one served connection: arbitrary request bytes, cut into pieces at
// points the input chooses, go through the connection's frame reader
// (ServerReadWatch) and the dispatcher (hsdigEPConcurrentProcessor), in this
// process and on this thread, the way a worker serves them. The handler
// answers every method with an empty result.
//
// Input layout: the low three bits of byte 0 give the number of cuts (0 to
// 7), bit 3 whether the client hangs up at the end, each cut is a 16-bit
// big-endian piece length, and the rest is the byte stream a client sends.
// The pieces are the first piece lengths of the stream in turn, then whatever
// remains; a length of 0 or one past the end of the stream ends the cutting
// there.
//
// Each piece is written into the client's end of a socket pair; the watch is
// then called as the worker's leader calls it, with the worker's wait lock
// held, for as long as it has work (a whole frame buffered, or the socket
// readable), and the replies are read off after every call so that the socket
// never fills. Once the whole stream is sent, the client shuts its sending
// side, so every input that keeps its connection ends in the end-of-stream
// path; or it hangs up right after sending the last piece, before the server
// has served it, so that the replies still to come fail.
// A connection the watch drops ends the input.
//
// Besides what the sanitizers report, these count as faults and abort:
// - a watch that keeps claiming work without taking any byte: every call
//   either reads, serves a buffered frame or drops the connection;
// - a reply stream that is not a sequence of whole frames, each holding a
//   strict-form reply or exception message (while the client reads it).
//
// Every input gets a fresh socket pair, worker and watch; only the handler
// (which keeps no state) and the server object (which the watch only refers
// to) are shared.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <thrift/protocol/TProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "contract/Diagnostics.h"
#include "contract/TransportConfiguration.h"
#include "hsdigEP.h"
#include "platform/UniqueFd.h"
#include "server/ServerReadWatch.h"
#include "server/TConcurrentServer.h"
#include "server/hsdigEPConcurrentProcessor.h"
#include "transport/TPipe.h"
#include "transport/TStreamingFramedTransport.h"

namespace hsdig::fuzz {
namespace {

// The largest request frame the fuzzed connection accepts. The server's own
// limit is 256 MiB; a length above it is refused by the same comparison, and
// a length below it makes the watch grow its buffer to the full frame at
// once. Here a random length then costs at most 64 KiB instead of up to
// 256 MiB of zeroed memory, which keeps the run fast without leaving a path
// of the reader out: inputs are a few KiB, so no frame past either limit can
// complete anyway.
constexpr uint32_t kMaxFrameSize = 64 * 1024;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "server frame fuzzer: %s\n", what);
  std::abort();
}

// Answers every method with an empty result.
class NullHandler : public hsdigEPNull {};

// Everything the harness knows of the server's classes is in this class: it
// places one accepted connection on a worker of its own, as
// TConcurrentServer::add does, and calls the connection's watch as the
// worker's leader does.
class ServedConnection {
 public:
  explicit ServedConnection(platform::UniqueFd socket) {
    static auto handler = std::make_shared<NullHandler>();
    static TConcurrentServer server(nullptr, nullptr, contract::makeProtocolFactory());

    auto connection = std::make_shared<transport::TPipe>(std::move(socket));
    auto config = contract::makeTransportConfiguration();
    auto input = std::make_shared<apache::thrift::transport::TMemoryBuffer>(config);
    auto framed = std::make_shared<transport::TStreamingFramedTransport>(
        connection, config, transport::TStreamingFramedTransport::DirectWrites::kOn,
        TConcurrentServer::kReplyBufferReclaimThreshold);
    auto protocols = contract::makeProtocolFactory();
    auto processor = std::make_shared<hsdigEPConcurrentProcessor>(handler);
    watch_ = std::make_shared<ServerReadWatch>(server, nullptr, protocols->getProtocol(input),
                                               protocols->getProtocol(framed), input, connection,
                                               processor, kMaxFrameSize);
    controller_ = std::make_shared<ServerReadWatch::Controller>(multi_, 2);
    UniqueGuard guard(multi_.waitLock());
    // The watch takes index 0: a leader notes the index of the task it
    // serves before the call, a read failure removes the task at that index,
    // and here nothing but the watch is ever served that way.
    multi_.addIOTask(watch_, guard);
    multi_.addIOTask(controller_, guard);
    watch_->setWorker(&multi_, controller_.get());
  }
  ~ServedConnection() {
    UniqueGuard guard(multi_.waitLock());
    multi_.shutdown(guard);
  }
  ServedConnection(const ServedConnection&) = delete;
  ServedConnection& operator=(const ServedConnection&) = delete;

  // Whether the worker would call the watch now.
  bool hasWork() { return watch_->isReady() || readable(watch_->getWaitHandle()); }

  // One call of the watch; then the removal it may have queued for the
  // worker (a failure after the dispatcher handed the lock back) is run.
  void serve() {
    {
      UniqueGuard guard(multi_.waitLock());
      watch_->process(guard);
    }
    if (readable(controller_->getWaitHandle())) {
      UniqueGuard guard(multi_.waitLock());
      controller_->process(guard);
    }
  }

  // Whether the worker has let the connection go.
  bool dropped() { return multi_.taskCountUnlocked() < 2; }

 private:
  static bool readable(int fd) {
    pollfd probe{fd, POLLIN, 0};
    return fd >= 0 && ::poll(&probe, 1, 0) > 0;
  }

  SingleTaskThreadPool pool_;
  ServerReadWatch::MultiTask multi_{pool_};
  std::shared_ptr<ServerReadWatch::Controller> controller_;
  std::shared_ptr<ServerReadWatch> watch_;
};

uint32_t frameLength(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The client's end: sends the pieces and checks the replies as they come.
class Client {
 public:
  explicit Client(platform::UniqueFd socket) : socket_(std::move(socket)) {}

  // Sends `bytes`, then lets the server serve them unless `andServe` is
  // false; while the socket is full, lets the server take some. False when
  // the server dropped the connection on the way.
  bool send(const uint8_t* bytes, size_t size, ServedConnection& served, bool andServe = true) {
    size_t sent = 0;
    while (sent < size) {
      ssize_t n = ::send(socket_.get(), bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && served.hasWork()) {
        if (!serveWhileWork(served)) return false;
        continue;
      }
      fault("cannot send to the server, and it has nothing left to read");
    }
    return andServe ? serveWhileWork(served) : !served.dropped();
  }

  // Calls the watch while it has work. False once the connection is dropped.
  bool serveWhileWork(ServedConnection& served) {
    while (!served.dropped() && served.hasWork()) {
      if (++calls_ > budget_) fault("the watch claims work but takes no byte");
      served.serve();
      drainReplies();
    }
    return !served.dropped();
  }

  // The client stops sending; the server sees the end of the stream.
  void finish() { ::shutdown(socket_.get(), SHUT_WR); }

  // The client closes its end: what the server still reads is what was
  // sent before, and every reply it writes from now on fails.
  void hangUp() { socket_.reset(); }

  // Every call must take at least one byte or serve a frame of at least four,
  // so the calls of one input are bounded by the bytes it sends, plus the
  // call that meets the end of the stream.
  void allowCalls(size_t bytes) { budget_ += bytes + 1; }

  // Reads the replies that have arrived and checks every whole frame: a
  // strict-form message header (version 1) of type reply or exception.
  void drainReplies() {
    if (!socket_) return;
    uint8_t chunk[4096];
    for (;;) {
      ssize_t n = ::recv(socket_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
      if (n <= 0) break;
      pending_.insert(pending_.end(), chunk, chunk + n);
    }
    size_t at = 0;
    while (pending_.size() - at >= 4) {
      const uint32_t size = frameLength(pending_.data() + at);
      if (pending_.size() - at - 4 < size) break;
      const uint8_t* message = pending_.data() + at + 4;
      if (size < 4) fault("a reply frame too short for a message header");
      const uint32_t header = frameLength(message);
      const uint32_t type = header & 0xff;
      if ((header & 0xffff0000u) != 0x80010000u) fault("a reply without the strict header");
      if (type != apache::thrift::protocol::T_REPLY &&
          type != apache::thrift::protocol::T_EXCEPTION) {
        fault("a reply message that is neither a reply nor an exception");
      }
      at += 4 + size;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // A reply cut short means the server wrote part of a frame and stopped.
  void checkNothingPartial() {
    if (!socket_) return;
    drainReplies();
    if (!pending_.empty()) fault("a reply frame left incomplete");
  }

 private:
  platform::UniqueFd socket_;
  std::vector<uint8_t> pending_;
  size_t calls_ = 0;
  size_t budget_ = 0;
};

}  // namespace
}  // namespace hsdig::fuzz

// Every undefined-behaviour report stops the run, except those the
// suppressions file names (in the Thrift headers); the environment's
// UBSAN_OPTIONS still override these.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:suppressions=" HSDIG_FUZZ_UBSAN_SUPPRESSIONS;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The server's diagnostic lines (one per dropped connection) would only
  // slow the run down.
  hsdig::diagnostics::installSink(&hsdig::diagnostics::discard);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hsdig;
  if (size == 0) return 0;
  const size_t cuts = data[0] & 7;
  const bool hangUp = (data[0] & 8) != 0;
  size_t at = 1;
  std::vector<size_t> pieces;
  for (size_t k = 0; k < cuts && at + 2 <= size; ++k, at += 2) {
    pieces.push_back((size_t{data[at]} << 8) | data[at + 1]);
  }
  const uint8_t* stream = data + at;
  const size_t streamSize = size - at;

  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
    fuzz::fault("socketpair failed");
  }
  fuzz::Client client{platform::UniqueFd(fds[1])};
  fuzz::ServedConnection served{platform::UniqueFd(fds[0])};
  client.allowCalls(streamSize);

  auto sendAll = [&] {
    size_t sent = 0;
    for (size_t piece : pieces) {
      if (piece == 0 || piece > streamSize - sent) break;
      if (!client.send(stream + sent, piece, served)) return;
      sent += piece;
    }
    // A client that hangs up does so before the server has served the last
    // piece, so that there are replies left to fail.
    if (!client.send(stream + sent, streamSize - sent, served, !hangUp)) return;
    if (hangUp) {
      client.hangUp();
    } else {
      client.finish();
    }
    client.serveWhileWork(served);
  };
  sendAll();
  client.checkNothingPartial();
  return 0;
}
