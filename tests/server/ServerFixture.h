// A served pipe in a private socket folder, and clients that speak to it
// either through the generated client or with raw bytes.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>

#include <thrift/protocol/TBinaryProtocol.h>

#include <chrono>
#include <thread>
#include <vector>

#include "contract/Diagnostics.h"
#include "contract/TransportConfiguration.h"
#include "hsdigEP.h"
#include "server/Server.h"
#include "support/PrivateSocketFolder.h"
#include "transport/FramedClient.h"
#include "transport/PipeName.h"
#include "transport/TPipe.h"

namespace hsdig::test {

inline int openDescriptorCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

inline int threadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

// A one-shot latch.
class Latch {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Waits until `condition` holds. No time limit: the test runner's own
// time-out catches a condition that never comes.
template <class Condition>
void eventually(Condition condition) {
  while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A handler whose "abort" blocks until released, whose "reset" echoes vi, and
// whose "omniReadOrFetch" answers with numSamples bytes of 'w'.
class GateHandler : public hsdigEPNull {
 public:
  void abort(RetStatus& ret, int32_t vi) override {
    entered.open();
    release.wait();
    ret.code = vi;
  }
  void reset(RetStatus& ret, int32_t vi) override { ret.code = vi; }
  void omniReadOrFetch(RetWfmRecords& ret, int32_t, const std::string&, double, int32_t numSamples,
                       int32_t, bool, bool, bool) override {
    ret.numRecords = 1;
    ret.numPoints = numSamples;
    ret.wfmData.assign(static_cast<size_t>(numSamples), 'w');
  }
  Latch entered;
  Latch release;
};

// A GateHandler whose "abort" blocks until the test lets it go, any number
// of times: each call releases `inside` once and takes `letGo` once.
class RepeatedGateHandler : public GateHandler {
 public:
  void abort(RetStatus& ret, int32_t vi) override {
    inside.release();
    letGo.acquire();
    ret.code = vi;
  }
  std::counting_semaphore<> inside{0};
  std::counting_semaphore<> letGo{0};
};

// A client connection speaking the contract.
struct Client {
  explicit Client(const std::string& pipeName) {
    pipe = std::make_shared<transport::TPipe>(pipeName);
    framed = transport::makeFramedTransport(pipe);
    protocol = contract::makeProtocolFactory()->getProtocol(framed);
    client = std::make_unique<hsdigEPClient>(protocol);
    pipe->open();
  }
  int32_t reset(int32_t vi) {
    RetStatus ret;
    client->reset(ret, vi);
    return ret.code;
  }
  // Raw bytes on the pipe, bypassing the framing.
  void writeRaw(const std::string& bytes) {
    pipe->write(reinterpret_cast<const uint8_t*>(bytes.data()),
                static_cast<uint32_t>(bytes.size()));
  }

  std::shared_ptr<transport::TPipe> pipe;
  std::shared_ptr<apache::thrift::transport::TTransport> framed;
  std::shared_ptr<apache::thrift::protocol::TProtocol> protocol;
  std::unique_ptr<hsdigEPClient> client;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<PrivateSocketFolder>();
    pipeName_ = transport::pipeNameForResource(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { folder_.reset(); }

  std::unique_ptr<PrivateSocketFolder> folder_;
  std::string pipeName_;
};

inline std::mutex diagnosticsMutex;
inline std::vector<std::string> diagnosticLines;
inline void captureDiagnostic(const char* line) {
  std::lock_guard lock(diagnosticsMutex);
  diagnosticLines.emplace_back(line);
}
// Whether a diagnostic line starting with `start` was written.
inline bool sawDiagnostic(const std::string& start) {
  std::lock_guard lock(diagnosticsMutex);
  for (const auto& line : diagnosticLines) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// A Server over a GateHandler whose end is checked: after stop every
// descriptor and thread of the server is gone. Diagnostics are captured.
class ConcurrentServer : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    diagnostics::installSink(&captureDiagnostic);
    // Runtimes that start helper threads on the first thread creation (the
    // thread sanitizer does) have done so before the baseline is taken.
    std::thread([] {}).join();
    fdsBefore_ = openDescriptorCount();
    threadsBefore_ = threadCount();
  }
  void TearDown() override {
    if (server_) server_->stop();
    server_.reset();
    EXPECT_EQ(openDescriptorCount(), fdsBefore_);
    // A joined thread may linger in /proc for a moment after its join, in
    // this test's baseline as at its end; a thread that never ends keeps
    // this wait, and the test, from finishing.
    eventually([&] { return threadCount() <= threadsBefore_; });
    diagnostics::installSink(&diagnostics::discard);
    ServerTest::TearDown();
  }
  void start() { server_ = std::make_unique<Server>(pipeName_, handler_); }
  std::shared_ptr<TConcurrentServer> concurrent() { return server_->concurrentServer(); }

  std::shared_ptr<GateHandler> handler_ = std::make_shared<GateHandler>();
  std::unique_ptr<Server> server_;
  int fdsBefore_ = 0;
  int threadsBefore_ = 0;
};

}  // namespace hsdig::test
