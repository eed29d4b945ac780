// Client pipes and accepted connections talking to each other in one process.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thrift/transport/TTransportException.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <latch>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "TransportTestSupport.h"
#include "platform/Syscalls.h"
#include "platform/UniqueFd.h"
#include "transport/FramedClient.h"
#include "transport/TPipe.h"
#include "transport/TPipeServer.h"

namespace hsdig::transport {
namespace {

using apache::thrift::transport::TTransportException;
using test::expectFailure;
using test::readableNow;

// Byte i is the low 8 bits of i*7+3. For example, i=0 gives 3, i=1 gives 10 and i=37 gives 262,
// which becomes 6. Since 7 is odd, the sequence repeats only every 256 bytes, so lost, doubled or
// reordered chunks show up as mismatches.
std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

const uint8_t* bytesOf(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

// A raw listening socket at `path`, for servers that misbehave on purpose.
platform::UniqueFd rawListener(const std::string& path, int backlog) {
  // strncpy copies at most sizeof sun_path - 1 bytes into the zero-filled address, so the path
  // stays NUL-terminated. The backlog controls how many unaccepted clients the kernel queues.
  platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(fd.get(), backlog), 0);
  return fd;
}

using PipeTest = test::ConnectedPipeTest;

// The sizes sit on both sides of 1024 and reach 4 << 20 = 4194304 bytes. Each size is sent, echoed
// back by the server and compared.
TEST_F(PipeTest, RoundTripsOfEverySize) {
  connect();
  for (const size_t size :
       {size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{65536}, size_t{4} << 20}) {
    SCOPED_TRACE(size);
    const auto sent = pattern(size);
    // The server echoes from its own thread so that large messages never
    // fill both directions at once.
    std::thread echo([&] {
      // The echo reads the whole message before writing it back. While the client thread is still
      // writing, the server is only reading, so neither direction's socket buffer can block both
      // sides.
      std::vector<uint8_t> got(size);
      accepted_->readAll(got.data(), static_cast<uint32_t>(size));
      accepted_->write(got.data(), static_cast<uint32_t>(size));
    });
    client_->write(sent.data(), static_cast<uint32_t>(size));
    std::vector<uint8_t> back(size);
    client_->readAll(back.data(), static_cast<uint32_t>(size));
    echo.join();
    EXPECT_EQ(back, sent);
  }
}

// read returns what has arrived so far instead of filling the buffer. The loops add up partial
// reads until all 10 or 3 bytes have come.
TEST_F(PipeTest, ReadsReturnWhatIsThereWithoutWaitingForMore) {
  connect();
  client_->write(bytesOf("0123456789"), 10);
  uint8_t buffer[100] = {};
  uint32_t total = 0;
  while (total < 10) {
    const uint32_t got = accepted_->read(buffer + total, 100);
    ASSERT_GT(got, 0u);
    total += got;
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "0123456789");

  accepted_->write(bytesOf("abc"), 3);
  uint8_t answer[64];
  uint32_t got = 0;
  while (got < 3) got += client_->read(answer + got, sizeof answer - got);
  EXPECT_EQ(got, 3u);
}

// The server waits on the connection's handle; bytes already in the
// read-ahead must keep it ready although the socket itself has nothing.
TEST_F(PipeTest, WaitHandleIsReadyWhileTheReadAheadHoldsBytes) {
  // The connection's wait handle is separate from the socket handle. It is ready while either the
  // socket or the read-ahead holds bytes, and it is not ready when both are empty.
  connect();
  const int handle = accepted_->getNativeWaitHandle();
  ASSERT_GE(handle, 0);
  EXPECT_NE(handle, accepted_->getImpl()->getPipeHandle());
  EXPECT_FALSE(readableNow(handle)) << "nothing sent yet";

  client_->write(bytesOf("0123456789"), 10);
  pollfd entry{handle, POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, -1), 1);

  std::string seen;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    uint8_t part[3];
    // The first 3-byte read pulls all 10 bytes into the read-ahead. The socket then reads as
    // empty, while the wait handle stays ready through 3, 6 and 9 bytes read.
    ASSERT_EQ(accepted_->read(part, 3), 3u);
    seen.append(reinterpret_cast<char*>(part), 3);
    EXPECT_TRUE(accepted_->isBufferedDataAvailable());
    EXPECT_FALSE(readableNow(accepted_->getImpl()->getPipeHandle())) << "all bytes pulled in";
    EXPECT_TRUE(readableNow(handle)) << "bytes wait in the read-ahead";
  }
  uint8_t last[3];
  // Only 1 of the 10 bytes is left after three reads of 3, so asking for 3 returns 1.
  ASSERT_EQ(accepted_->read(last, 3), 1u);
  seen.append(reinterpret_cast<char*>(last), 1);
  EXPECT_EQ(seen, "0123456789");
  EXPECT_FALSE(accepted_->isBufferedDataAvailable());
  EXPECT_FALSE(readableNow(handle)) << "read-ahead empty, nothing in the socket";

  // Dropping the client closes its end. The wait handle must wake on end of stream, and the
  // following read returns 0.
  client_.reset();
  ASSERT_EQ(::poll(&entry, 1, -1), 1) << "the end of the stream wakes the waiter";
  EXPECT_EQ(accepted_->read(last, 3), 0u);
}

// Two bytes go through the read-ahead, then larger reads take the rest. The bytes already held in
// the read-ahead must come out before those read straight from the socket, or the 5000-byte
// comparison fails.
TEST_F(PipeTest, LargeReadsBypassTheReadAheadAndKeepTheOrder) {
  connect();
  const auto sent = pattern(5000);
  client_->write(sent.data(), 5000);
  std::vector<uint8_t> got(5000);
  ASSERT_EQ(accepted_->read(got.data(), 2), 2u);  // through the read-ahead
  uint32_t have = 2;
  while (have < 5000) {
    const uint32_t n = accepted_->read(got.data() + have, 5000 - have);
    ASSERT_GT(n, 0u);
    have += n;
  }
  EXPECT_EQ(got, sent);
}

// With 20 ms timeouts and nothing sent, the read throws TIMED_OUT. The pipe stays open and later
// traffic in both directions still passes.
TEST_F(PipeTest, AnExpiredReadTimeOutThrowsAndTheConnectionGoesOn) {
  connect();
  client_->setTimeouts(20, 20);
  uint8_t buffer[8];
  expectFailure([&] { client_->read(buffer, sizeof buffer); }, TTransportException::TIMED_OUT,
                "getOverlappedResultWithTimeout timed out");
  EXPECT_TRUE(test::sawDiagnostic("getOverlappedResultWithTimeout timed out"));
  EXPECT_TRUE(client_->isOpen());

  test::expectPassage(*accepted_, *client_, "late");
  test::expectPassage(*client_, *accepted_, "back");
}

TEST_F(PipeTest, APeerThatNeverReadsTimesTheWriterOut) {
  connect();
  // The peer never reads, so a 64 MiB write fills the socket buffers and stalls until the 20 ms
  // limit makes it throw TIMED_OUT.
  client_->setTimeouts(-1, 20);
  const auto big = pattern(size_t{64} << 20);
  expectFailure([&] { client_->write(big.data(), static_cast<uint32_t>(big.size())); },
                TTransportException::TIMED_OUT, "getOverlappedResultWithTimeout timed out");
}

// Once the server side is gone, read returns 0 and readAll throws END_OF_FILE. Writes fail with a
// transport error and do not end the process with a signal.
TEST_F(PipeTest, EndOfStreamOnBothSides) {
  connect();
  uint8_t buffer[4];
  accepted_.reset();  // the server drops the connection
  EXPECT_EQ(client_->read(buffer, 4), 0u);
  expectFailure([&] { client_->readAll(buffer, 4); }, TTransportException::END_OF_FILE,
                "No more data to read.");
  // Writing to a peer that has gone fails; the process gets no SIGPIPE.
  expectFailure(
      [&] {
        // Several writes are made so that the failure shows even if an early write is still taken
        // in.
        for (int i = 0; i < 4; ++i) client_->write(buffer, 4);
      },
      TTransportException::UNKNOWN, "TPipe: write failed");
  EXPECT_TRUE(test::sawDiagnostic("TPipe ::WriteFile errored GLE=errno = 32"));
}

// The last read-ahead ended with 0 bytes, and every later read must keep reporting 0 rather than
// blocking.
TEST_F(PipeTest, ClientEndOfStreamReachesTheServer) {
  connect();
  client_->write(bytesOf("xy"), 2);
  client_->close();
  uint8_t buffer[8];
  uint32_t got = 0;
  while (got < 2) got += accepted_->read(buffer + got, 1);
  EXPECT_EQ(accepted_->read(buffer, 1), 0u) << "a read-ahead ending with 0 bytes reads as 0";
  EXPECT_EQ(accepted_->read(buffer, 8), 0u);
}

// A pipe that was never opened throws NOT_OPEN on read and write and reports no wait handle (-1).
TEST_F(PipeTest, ClosedPipesRefuseReadAndWrite) {
  TPipe pipe(uniqueName());
  uint8_t buffer[1];
  expectFailure([&] { pipe.read(buffer, 1); }, TTransportException::NOT_OPEN,
                "Called read on non-open pipe");
  expectFailure([&] { pipe.write(buffer, 1); }, TTransportException::NOT_OPEN,
                "Called write on non-open pipe");
  EXPECT_EQ(pipe.getNativeWaitHandle(), -1);
}

// Each case fails open at once with NOT_OPEN, and the logged diagnostic carries the errno of that
// cause.
TEST_F(PipeTest, OpenFailsAtOnceForMissingAndUnusablePipes) {
  struct Case {
    const char* what;
    std::string name;
    const char* diagnostic;
  };
  const Case cases[] = {
      {"no server", uniqueName("missing"), "TPipe::open ::CreateFile errored GLE=errno = 2"},
      {"remote pipe path", "\\\\host\\pipe\\x", "TPipe::open ::CreateFile errored GLE=errno = 22"},
      {"name too long", std::string(120, 'n'), "TPipe::open ::CreateFile errored GLE=errno = 36"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPipe pipe(c.name);
    expectFailure([&] { pipe.open(); }, TTransportException::NOT_OPEN, "Unable to open pipe");
    EXPECT_FALSE(pipe.isOpen());
    EXPECT_TRUE(test::sawDiagnostic(c.diagnostic));
  }
}

// The listener is closed at the end of its block, but its socket file stays, so open reaches a
// file with no listener behind it and is refused.
TEST_F(PipeTest, ADeadServersSocketRefusesTheOpen) {
  { auto dead = rawListener(pathOf(uniqueName()), 1); }  // closed: the file stays
  TPipe pipe(uniqueName());
  expectFailure([&] { pipe.open(); }, TTransportException::NOT_OPEN, "Unable to open pipe");
  EXPECT_TRUE(test::sawDiagnostic("TPipe::open ::CreateFile errored GLE=errno = 111"));
}

// The first connect is the real one and finds the server busy (its errno is
// kept); the second, the wait for room, is interrupted; the third waits for
// real and tells the test so.
std::atomic<int> connectsSeen{0};
// Shared between the hook and the test. Both are reset or set in the test before the hook is
// installed.
std::atomic<int> firstConnectErrno{0};
std::latch* waitingAgain = nullptr;
// Call 1 makes the real connect and records its errno. Call 2 fakes an interruption without
// touching the socket. Call 3 signals the latch and then blocks in the real connect until the
// server has room.
int interruptedOnceConnect(int fd, const sockaddr* address, socklen_t length) {
  const int call = ++connectsSeen;
  if (call == 2) {
    errno = EINTR;
    return -1;
  }
  if (call == 3) waitingAgain->count_down();
  const int rc = ::connect(fd, address, length);
  if (call == 1) firstConnectErrno = rc == 0 ? 0 : errno;
  return rc;
}

// The raw listener has backlog 0, and first_ connects and is never accepted, so the listener stays
// full and the next open finds the server busy.
class BusyPipeTest : public PipeTest {
 protected:
  // A raw server whose backlog (0: exactly one pending client) the first
  // client fills.
  void SetUp() override {
    PipeTest::SetUp();
    listener_ = rawListener(pathOf(uniqueName()), 0);
    first_ = std::make_unique<TPipe>(uniqueName());
    first_->open();
  }
  // The client is closed before the listener it occupies, and the base teardown runs last.
  void TearDown() override {
    first_.reset();
    listener_.reset();
    PipeTest::TearDown();
  }
  platform::UniqueFd listener_;
  std::unique_ptr<TPipe> first_;
};

TEST_F(BusyPipeTest, ABusyServerIsWaitedForUntilItHasRoomEvenThroughAnInterruption) {
  std::latch waiting(1);
  waitingAgain = &waiting;
  // The counter is global, so it is reset here; otherwise the hook would number calls left over
  // from earlier use.
  connectsSeen = 0;
  // While hook is alive, connect calls that go through the platform layer run
  // interruptedOnceConnect.
  platform::sys::ScopedSyscall<&platform::sys::detail::connect_entry> hook(&interruptedOnceConnect);
  TPipe second(uniqueName());
  std::thread opener([&] { second.open(); });
  waiting.wait();  // found busy, interrupted once, the second client waits again
  // Accepting the first client frees the single backlog slot, which lets the third connect finish
  // and the opener thread end.
  platform::UniqueFd taken(::accept(listener_.get(), nullptr, nullptr));
  opener.join();
  EXPECT_EQ(firstConnectErrno, EAGAIN) << "a full backlog reads as busy";
  EXPECT_TRUE(second.isOpen());
  // Exactly three connects are expected: the busy one, the interrupted one and the one that
  // succeeds. The interruption is retried without any diagnostic.
  EXPECT_EQ(connectsSeen, 3);
  EXPECT_TRUE(test::diagnostics().empty());
}

TEST_F(BusyPipeTest, ABusyServerThatNeverMakesRoomFailsTheOpen) {
  TPipe second(uniqueName());
  // The open keeps waiting for room for 3000 ms. The listener is never accepted from, so it stays
  // busy and the open then fails with NOT_OPEN.
  ASSERT_EQ(second.getWaitTimeoutMs(), 3000);
  expectFailure([&] { second.open(); }, TTransportException::NOT_OPEN, "Unable to open pipe");
  EXPECT_TRUE(test::sawDiagnostic("TPipe::open ::CreateFile errored GLE=errno = 11"));
  EXPECT_FALSE(second.isOpen());
}

// The frames the client uses over a pipe; refused frames are the streaming
// framed transport's own cases.
TEST_F(PipeTest, FramedClientRoundTripsThroughAPipeWithTheFrameLimit) {
  // The raw listener stands in for the server so the test can see the bytes on the wire exactly.
  auto listener = rawListener(pathOf(uniqueName()), 4);
  auto pipe = std::make_shared<TPipe>(uniqueName());
  auto framed = makeFramedTransport(pipe);
  framed->open();
  platform::UniqueFd peer(::accept(listener.get(), nullptr, nullptr));
  framed->write(bytesOf("hello"), 5);
  framed->flush();
  uint8_t frame[9];
  ASSERT_EQ(::read(peer.get(), frame, 9), 9);
  // A frame is a 4-byte big-endian length followed by the payload: 5 becomes \0\0\0\5, then
  // "hello", 9 bytes in all.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), 9), std::string("\0\0\0\5hello", 9));
  // The same frame is written back and must decode to the original 5 bytes.
  ASSERT_EQ(::write(peer.get(), frame, 9), 9);
  uint8_t back[5];
  framed->readAll(back, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 5), "hello");
  // The frame limit is 0x10000000 bytes, which is 268435456 (256 MiB).
  EXPECT_EQ(framed->getConfiguration()->getMaxFrameSize(), 0x10000000);
}

}  // namespace
}  // namespace hsdig::transport
