#include "server/ServerAcceptWatch.h"

#include <system_error>

#include "platform/Diagnostic.h"
#include "server/TConcurrentServer.h"

namespace hsdig {

ServerAcceptWatch::ServerAcceptWatch(TConcurrentServer& server,
                                     IOMultiTask<PollWaitPolicy>& multiTask,
                                     std::shared_ptr<transport::TPipeServer> pipeServer)
    : server_(server), multiTask_(multiTask), pipeServer_(std::move(pipeServer)) {
  if (int error = backOff_.create()) {
    throw std::system_error(error, std::generic_category(), "timerfd");
  }
}

ServerAcceptWatch::~ServerAcceptWatch() {
  try {
    pipeServer_->interrupt();
  } catch (...) {
    // The server is going away; an interrupt that fails has nothing to stop.
  }
}

void ServerAcceptWatch::process(UniqueGuard& guard) {
  if (backingOff_) {
    backOff_.consume();
    backingOff_ = false;
    multiTask_.refreshHandles();
  }
  std::shared_ptr<transport::TPipe> connection;
  try {
    connection = pipeServer_->acceptPipe();
  } catch (...) {
    platform::reportLine("ServerAcceptWatch accept failed, tearing down server");
    TConcurrentServer& server = server_;  // shutdown below destroys this task
    multiTask_.shutdown(guard);
    if (guard.owns_lock()) guard.unlock();
    server.stop();
    return;
  }
  if (!connection) {
    // A shortage: the client that met it was refused. Accepting again at
    // once would meet it again.
    backingOff_ = true;
    backOff_.arm(kShortageBackOffMs * 1000);
    multiTask_.refreshHandles();
    if (guard.owns_lock()) guard.unlock();
    return;
  }
  if (guard.owns_lock()) guard.unlock();
  server_.add(std::move(connection));
}

}  // namespace hsdig
