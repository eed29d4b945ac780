/*
 * Connects one session to its server and holds the state its calls share. connect opens the pipe
 * with the same-user check, wraps it in the framed transport and the bounded protocol, pings, then
 * registers under a shortened read time-out that a guard restores. Server statuses pass through
 * checkStatus, which throws errors and parks the first warning until takePendingWarning hands it
 * to a caller. disconnect unregisters and drops the pipe and the concurrent client.
 */
#include "client/Client.h"

#include <thrift/async/TConcurrentClientSyncInfo.h>
#include <unistd.h>

#include "contract/TBulkStringBinaryProtocol.h"
#include "conversion/RemoteErrorConverter.h"
#include "errors/Exception.h"
#include "transport/FramedClient.h"
#include "transport/PipeName.h"
#include "transport/TNamedPipeImpl.h"

namespace hsdig::client {

Client::~Client() = default;

void Client::connect(ViSession localSession, const std::string& resourceName,
                     uint32_t& stolenClientId, Status& status) {
  localSession_ = localSession;
  resourceName_ = resourceName;
  const std::string pipeName = transport::pipeNameForResource(resourceName);

  auto pipe = std::make_shared<transport::TPipe>(pipeName);
  pipe->setWaitTimeoutMs(kBusyPipeWaitMs);
  // The trust check runs in the open itself: a pipe that an ordinary other
  // user serves is refused before a byte is sent to it.
  pipe->setAccessVerifier(&verifier_);
  auto framed = transport::makeFramedTransport(pipe);
  framed->open();
  // The resting read and write time-outs are set only once the open has succeeded; the open itself
  // waits at most kBusyPipeWaitMs for a busy pipe.
  pipe->setTimeouts(kRestingReadTimeoutMs, kWriteTimeoutMs);
  pipe_ = pipe;

  auto protocol = std::make_shared<contract::TBulkStringBinaryProtocol>(framed);
  client_ = std::make_shared<hsdigEPConcurrentClient>(
      protocol, std::make_shared<apache::thrift::async::TConcurrentClientSyncInfo>());

  // The ping comes before registration, and any failure of it throws out of connect; the caller
  // then calls disconnect.
  ping();

  // The guard is made before the time-out is shortened, so the read time-out goes back to 60000 ms
  // however registration ends, even when checkStatus throws.
  ReadTimeoutGuard guard(*this, status);
  setReadTimeout(kRegistrationReadTimeoutMs);
  RetRegisterClientSession reply;
  client_->registerClientSession(reply, pipeName, static_cast<int32_t>(::getpid()));
  // Both ids are stored before the status is checked, so they are kept even when registration
  // reports an error.
  remoteSession_ = reply.clientID;
  stolenClientId = static_cast<uint32_t>(reply.stolenClientID);
  checkStatus(reply.status);
}

void Client::disconnect(Status& status) {
  if (client_) {
    try {
      RetStatus reply;
      client_->unregisterClientSession(reply, remoteSession_);
      if (reply.code != 0) status.set(reply.code);
    } catch (...) {
      // The server may be gone; the connection is dropped all the same.
    }
  }
  // Once pipe_ is null, setReadTimeout does nothing and pipeReadTimeoutMs returns -1.
  pipe_.reset();
  client_.reset();
}

void Client::ping() {
  setReadTimeout(kRestingReadTimeoutMs);
  client_->pingServer();
}

void Client::takePendingWarning(CallError& callError) {
  std::lock_guard<std::mutex> lock(warningMutex_);
  // Example: a call that ended with error -5 keeps it, and a pending warning 7 is dropped; a call
  // that ended with 0 receives 7 and its text.
  if (callError.code >= 0 && pendingWarningCode_ > 0) {
    callError.code = pendingWarningCode_;
    callError.text = std::move(pendingWarningText_);
  }
  pendingWarningCode_ = 0;
  pendingWarningText_.clear();
}

void Client::checkStatus(const RetStatus& status) {
  if (status.code < 0) throw HostErrorException(status.code, status.localizedTextDescription);
  if (status.code > 0) {
    std::lock_guard<std::mutex> lock(warningMutex_);
    if (pendingWarningCode_ == 0) {
      pendingWarningCode_ = status.code;
      pendingWarningText_ = status.localizedTextDescription;
    }
  }
}

void Client::setReadTimeout(int32_t milliseconds) {
  std::lock_guard<std::mutex> lock(timeoutMutex_);
  if (pipe_) pipe_->setTimeouts(milliseconds, kWriteTimeoutMs);
}

int32_t Client::pipeReadTimeoutMs() const {
  auto pipe = pipe_;
  // The result is -1 when there is no pipe or its implementation is not a TNamedPipeImpl.
  auto impl = pipe ? std::dynamic_pointer_cast<transport::TNamedPipeImpl>(pipe->getImpl()) : nullptr;
  return impl ? impl->readTimeoutMs() : -1;
}

Client::ReadTimeoutGuard::~ReadTimeoutGuard() {
  try {
    client_.setReadTimeout(kRestingReadTimeoutMs);
  } catch (...) {
    try {
      // A failure of setReadTimeout is written into status_ through the converter; if converting
      // throws as well, status_ falls back to kInternalError, so nothing leaves the destructor.
      remoteErrorConverter().convertCurrentException(status_);
    } catch (...) {
      status_.set(status::kInternalError);
    }
  }
}

}  // namespace hsdig::client
