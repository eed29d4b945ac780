// Client: the connection of one open session. The concurrent client that
// Thrift generates for the contract runs over the contract's bounded
// protocol (large strings land straight in their destination) and the
// streaming framed transport over a TPipe, so several threads may call
// through one Client at once: replies find their callers by sequence id.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "client/ClientInterface.h"
#include "hsdigEP.h"
#include "transport/AccessControl.h"
#include "transport/TPipe.h"

namespace hsdig::client {

class Client : public ClientInterface {
 public:
  static constexpr int32_t kRestingReadTimeoutMs = 60000;
  static constexpr int32_t kRegistrationReadTimeoutMs = 5000;
  static constexpr int32_t kWriteTimeoutMs = 60000;
  static constexpr int32_t kBusyPipeWaitMs = 3000;

  Client() = default;
  ~Client() override;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void connect(ViSession localSession, const std::string& resourceName, uint32_t& stolenClientId,
               Status& status) override;
  void disconnect(Status& status) override;
  const std::string& getResourceName() const override { return resourceName_; }
  ViSession getLocalSession() const override { return localSession_; }
  int32_t getRemoteSession() const override { return remoteSession_; }
  void ping() override;
  void takePendingWarning(CallError& callError) override;

  // A server status: an error throws HostErrorException with its code and
  // text; a warning becomes the pending warning unless one is pending (the
  // first wins); 0 does nothing.
  void checkStatus(const RetStatus& status);
  // The pipe's read time-out, changed under the client's mutex. Every
  // operation of the concurrent client waits that long for its reply.
  void setReadTimeout(int32_t milliseconds);
  // The read time-out the pipe itself holds now; -1 when it has none.
  int32_t pipeReadTimeoutMs() const;
  // The concurrent client; null before connect and after disconnect.
  hsdigEPConcurrentClient* concurrentClient() const { return client_.get(); }

  // Sets the read time-out back to kRestingReadTimeoutMs when it ends. A
  // failure to take the mutex lands in `status` instead of escaping.
  class ReadTimeoutGuard {
   public:
    ReadTimeoutGuard(Client& client, Status& status) : client_(client), status_(status) {}
    ~ReadTimeoutGuard();
    ReadTimeoutGuard(const ReadTimeoutGuard&) = delete;
    ReadTimeoutGuard& operator=(const ReadTimeoutGuard&) = delete;

   private:
    Client& client_;
    Status& status_;
  };

 private:
  std::string resourceName_;
  int32_t remoteSession_ = -1;
  ViSession localSession_ = 0;
  // The server's warning not yet handed to a caller (code 0: none). Calls
  // on one session may run at once, so it is guarded.
  std::mutex warningMutex_;
  int32_t pendingWarningCode_ = 0;
  std::string pendingWarningText_;
  transport::TServerIsSameUserAccessVerifier verifier_;
  std::shared_ptr<transport::TPipe> pipe_;
  std::shared_ptr<hsdigEPConcurrentClient> client_;
  std::mutex timeoutMutex_;
};

namespace testing {
// Sets what a fetch waits for its reply beyond the driver time-out (one
// minute unless a test shortens it to see a late reply); FetchExports.cpp.
void setFetchReplySlackForTesting(int32_t milliseconds);
}  // namespace testing

}  // namespace hsdig::client
