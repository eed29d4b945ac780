// The task that accepts connections: it waits on the pipe server's listen
// handle and passes each accepted connection to the server for placement.
//
// When descriptors or memory run short the pipe server refuses the client
// that arrives; the watch then waits on its own back-off timer instead of
// the listen handle for kShortageBackOffMs before it accepts again, so a
// shortage neither spins the worker nor stops the server. Any other accept
// failure tears the whole server down.
#pragma once

#include <memory>

#include "platform/TimerFd.h"
#include "server/HandleWaitPolicy.h"
#include "server/IOMultiTask.h"
#include "server/IOTask.h"
#include "transport/TPipeServer.h"

namespace hsdig {

class TConcurrentServer;

class ServerAcceptWatch : public IOTask {
 public:
  static constexpr int64_t kShortageBackOffMs = 50;

  // Throws std::system_error when the back-off timer cannot be made.
  ServerAcceptWatch(TConcurrentServer& server, IOMultiTask<PollWaitPolicy>& multiTask,
                    std::shared_ptr<transport::TPipeServer> pipeServer);
  // Interrupts the pipe server, so no accept outlives the task.
  ~ServerAcceptWatch() override;

  int getWaitHandle() override {
    return backingOff_ ? backOff_.fd() : pipeServer_->getNativeWaitHandle();
  }
  void process(UniqueGuard& guard) override;

 private:
  TConcurrentServer& server_;
  IOMultiTask<PollWaitPolicy>& multiTask_;
  std::shared_ptr<transport::TPipeServer> pipeServer_;
  platform::TimerFd backOff_;
  bool backingOff_ = false;  // touched only with the worker's wait lock held
};

}  // namespace hsdig
