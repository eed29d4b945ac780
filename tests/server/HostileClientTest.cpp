// Clients that misbehave, on purpose or by dying, over real sockets: each
// costs its own connection at most, never the server.
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <vector>

#include <thrift/transport/TTransportException.h>

#include "server/FrameBuilder.h"
#include "server/ServerFixture.h"
#include "server/ServerReadWatch.h"

namespace hsdig {
namespace {

using apache::thrift::transport::TTransportException;
using test::bigEndian;
using test::Client;
using test::ConcurrentServer;
using test::eventually;
using test::resetFrame;

// One framed "omniReadOrFetch" call asking for `bytes` bytes of waveform.
std::string fetchFrame(int32_t seqid, int32_t bytes) {
  auto buffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
  auto out = contract::makeProtocolFactory()->getProtocol(buffer);
  hsdigEP_omniReadOrFetch_pargs args;
  int32_t clientID = 1, dataType = 0;
  std::string channels = "0";
  double timeout = 1.0;
  bool isFetch = true, multiple = false, interleaved = false;
  args.clientID = &clientID;
  args.channeList = &channels;
  args.timeout = &timeout;
  args.numSamples = &bytes;
  args.dataType = &dataType;
  args.isFetch = &isFetch;
  args.allowMultipleRecords = &multiple;
  args.isInterleaved = &interleaved;
  out->writeMessageBegin("omniReadOrFetch", apache::thrift::protocol::T_CALL, seqid);
  args.write(out.get());
  out->writeMessageEnd();
  const std::string payload = buffer->getBufferAsString();
  return bigEndian(static_cast<uint32_t>(payload.size())) + payload;
}

// Bytes the server has sent to `client` that it has not read yet.
int unreadBytes(const Client& client) {
  int pending = 0;
  ::ioctl(client.pipe->getPipeHandle(), SIOCINQ, &pending);
  return pending;
}

// Bytes `client` has sent that the server has not read yet.
int unsentBytes(const Client& client) {
  int queued = 0;
  ::ioctl(client.pipe->getPipeHandle(), SIOCOUTQ, &queued);
  return queued;
}

long peakResidentKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int64_t taskCount(const std::shared_ptr<TConcurrentServer>& server) {
  return server->workerTaskCount(0);
}

// The first worker holds the controller, the accept task and `connections`.
bool holds(const std::shared_ptr<TConcurrentServer>& server, int connections) {
  return taskCount(server) == 2 + connections;
}

TEST_F(ConcurrentServer, ClientsThatLeaveWithRequestsQueuedCostOnlyTheirConnection) {
  start();
  Client survivor(pipeName_);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    {
      // The first reply cannot be written (a large one to a client that has
      // gone, or a small one that may be too late), while the second request
      // already waits, whole, in the connection's buffer.
      Client leaving(pipeName_);
      leaving.writeRaw((round % 2 == 0 ? fetchFrame(1, 4 << 20) : resetFrame(1, 1)) +
                       resetFrame(2, 2));
    }
    EXPECT_EQ(survivor.reset(round), round);
  }
  eventually([&] { return holds(concurrent(), 1); });
}

TEST_F(ConcurrentServer, RepliesToClientsThatStopReadingEndOnlyThoseConnections) {
  start();
  concurrent()->setReplyStallTimeoutMs(200);
  std::vector<std::unique_ptr<Client>> hogs;
  for (int i = 0; i < 4; ++i) {
    hogs.push_back(std::make_unique<Client>(pipeName_));
    hogs.back()->writeRaw(fetchFrame(i, 32 << 20));
  }
  // Every hog's reply is being written and stuck behind the client's full
  // socket buffer: four serving threads wait for room.
  for (auto& hog : hogs) {
    eventually([&] { return unreadBytes(*hog) >= 64 * 1024; });
  }
  Client existing(pipeName_);
  EXPECT_EQ(existing.reset(1), 1);
  Client fresh(pipeName_);
  EXPECT_EQ(fresh.reset(2), 2);
  // After the stall time-out each hog is dropped: it reads what was sent,
  // then the end of the stream.
  eventually([&] { return holds(concurrent(), 2); });
  for (auto& hog : hogs) {
    uint8_t chunk[65536];
    uint32_t got = 0;
    try {
      while ((got = hog->pipe->read(chunk, sizeof chunk)) > 0) {
      }
    } catch (const TTransportException&) {
      got = 0;
    }
    EXPECT_EQ(got, 0u);
  }
  EXPECT_EQ(existing.reset(3), 3);
}

TEST_F(ConcurrentServer, StopDoesNotWaitForClientsThatStopReading) {
  start();  // the default stall time-out, far longer than this test
  Client a(pipeName_), b(pipeName_);
  a.writeRaw(fetchFrame(1, 32 << 20));
  b.writeRaw(fetchFrame(2, 32 << 20));
  eventually([&] { return unreadBytes(a) >= 64 * 1024 && unreadBytes(b) >= 64 * 1024; });
  // Returns although neither client ever reads; the fixture then checks
  // that every thread has ended.
  server_->stop();
}

TEST_F(ConcurrentServer, AClientThatPipelinesWithoutReadingTiesUpFewThreads) {
  start();
  concurrent()->setReplyStallTimeoutMs(200);
  Client flooder(pipeName_), other(pipeName_);
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += resetFrame(i, i);
  std::thread writer([&] {
    try {
      flooder.writeRaw(flood);
    } catch (const TTransportException&) {
      // The server dropped the connection before it took every request.
    }
  });
  eventually([&] { return unreadBytes(flooder) > 0; });
  EXPECT_EQ(other.reset(1), 1);
  // Once its replies stall, the flooder is dropped.
  eventually([&] { return holds(concurrent(), 1); });
  writer.join();
  EXPECT_EQ(other.reset(2), 2);
  // Threads retire only after a long idle wait, so the pool's size now is
  // the most it reached: the flooder's requests in flight and idle threads.
  EXPECT_LE(concurrent()->workerThreadCount(0),
            static_cast<std::size_t>(ServerReadWatch::kMaxRequestsInFlight) +
                IOWorker::MultiTask::kMaxIdleThreads);
}

TEST_F(ConcurrentServer, RunningOutOfDescriptorsRefusesOnlyTheNewClient) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own to check memory";
#endif
  start();
  Client existing(pipeName_);
  ASSERT_EQ(existing.reset(1), 1);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Room for exactly one more descriptor: the next client's socket. The
  // server then cannot take the connection in.
  rlimit tight = saved;
  tight.rlim_cur = 0;
  while (::fcntl(static_cast<int>(tight.rlim_cur), F_GETFD) != -1) ++tight.rlim_cur;
  ++tight.rlim_cur;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  bool refused = false;
  {
    Client refusedClient(pipeName_);
    RetStatus ret;
    try {
      refusedClient.client->reset(ret, 2);
    } catch (const TTransportException&) {
      refused = true;
    }
  }
  const int32_t existingAnswer = existing.reset(3);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

  EXPECT_TRUE(refused) << "a client the server cannot take in is disconnected, not left waiting";
  EXPECT_EQ(existingAnswer, 3);
  EXPECT_TRUE(
      test::sawDiagnostic("TPipeServer refused a client for lack of resources, errno = 24"));
  EXPECT_FALSE(test::sawDiagnostic("ServerAcceptWatch accept failed"));
  // Once descriptors are free again, new clients are served.
  Client later(pipeName_);
  EXPECT_EQ(later.reset(4), 4);
}

TEST_F(ConcurrentServer, LengthsBeyondTheFrameAreRefusedWithoutTakingTheMemory) {
  start();
  Client other(pipeName_);
  const long peakBefore = peakResidentKiB();
  const std::string hostile[] = {
      // The method name claims 2 GiB.
      bigEndian(13) + bigEndian(0x80010001) + bigEndian(0x7FFFFFFF) + "abcde",
      // A string field of the arguments claims 2 GiB.
      bigEndian(24) + bigEndian(0x80010001) + bigEndian(5) + "reset" + bigEndian(7) +
          std::string("\x0b\x00\x63", 3) + bigEndian(0x7FFFFFFF),
  };
  for (const auto& frame : hostile) {
    Client client(pipeName_);
    client.writeRaw(frame);
    uint8_t byte;
    EXPECT_EQ(client.pipe->read(&byte, 1), 0u) << "the connection is ended";
  }
  EXPECT_EQ(other.reset(1), 1);
  EXPECT_LT(peakResidentKiB() - peakBefore, 256 * 1024);
}

TEST_F(ConcurrentServer, AnnouncedFramesTakeNoMemoryBeforeTheirBytesCome) {
  start();
  Client other(pipeName_);
  const long peakBefore = peakResidentKiB();
  std::vector<std::unique_ptr<Client>> announcers;
  for (int i = 0; i < 10; ++i) {
    announcers.push_back(std::make_unique<Client>(pipeName_));
    announcers.back()->writeRaw(bigEndian(200 << 20) + "abc");
  }
  // The server has read every header before it answers this call.
  for (auto& a : announcers) eventually([&] { return unsentBytes(*a) == 0; });
  EXPECT_EQ(other.reset(1), 1);
  EXPECT_LT(peakResidentKiB() - peakBefore, 256 * 1024);
}

TEST_F(ConcurrentServer, LongCallsOfFiveClientsLeaveEveryoneElseServed) {
  auto handler = std::make_shared<test::RepeatedGateHandler>();
  handler_ = handler;
  start();
  Client existing(pipeName_);
  std::vector<std::unique_ptr<Client>> callers;
  std::vector<std::thread> threads;
  for (int i = 0; i < 5; ++i) {
    callers.push_back(std::make_unique<Client>(pipeName_));
    Client* caller = callers.back().get();
    threads.emplace_back([caller, i] {
      RetStatus ret;
      caller->client->abort(ret, i);
      EXPECT_EQ(ret.code, i);
    });
  }
  for (int i = 0; i < 5; ++i) handler->inside.acquire();
  EXPECT_EQ(existing.reset(1), 1);
  Client fresh(pipeName_);
  EXPECT_EQ(fresh.reset(2), 2);
  handler->letGo.release(5);
  for (auto& t : threads) t.join();
}

TEST_F(ConcurrentServer, ShortCallsOnSixtyFourConnectionsUseAtMostEightThreads) {
  start();
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 64; ++i) clients.push_back(std::make_unique<Client>(pipeName_));
  std::vector<std::thread> callers;
  for (int t = 0; t < 8; ++t) {
    callers.emplace_back([&, t] {
      for (int round = 0; round < 100; ++round) {
        for (int c = t; c < 64; c += 8) EXPECT_EQ(clients[c]->reset(round), round);
      }
    });
  }
  for (auto& t : callers) t.join();
  ASSERT_EQ(concurrent()->workerCount(), 2u);
  // Calls slowed down by a busy machine may have grown a few threads for a
  // moment; they leave again, down to four a worker.
  eventually([&] {
    return concurrent()->workerThreadCount(0) + concurrent()->workerThreadCount(1) <= 8u;
  });
  EXPECT_EQ(clients[0]->reset(1), 1);
}

TEST_F(ConcurrentServer, WorkersWhoseConnectionsHaveGoneRetire) {
  start();
  const int fdsServing = test::openDescriptorCount();
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 130; ++i) {
    clients.push_back(std::make_unique<Client>(pipeName_));
    ASSERT_EQ(clients.back()->reset(i), i);
  }
  EXPECT_EQ(concurrent()->workerCount(), 3u);
  clients.clear();
  eventually([&] { return concurrent()->workerCount() == 1; });
  // Their threads end and their descriptors go; the first worker (and the
  // server's leader watch) serve on.
  eventually([&] {
    return test::threadCount() <=
           threadsBefore_ + static_cast<int>(IOWorker::MultiTask::kMaxIdleThreads) + 1;
  });
  Client later(pipeName_);
  EXPECT_EQ(later.reset(1), 1);
  // The first worker's new connection and its client, nothing of the others.
  eventually([&] { return test::openDescriptorCount() == fdsServing + 2; });
}

}  // namespace
}  // namespace hsdig
