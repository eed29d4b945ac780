/*
 * Wires one pipe name to a handler. A single shared handler sits behind the processor factory, the
 * pipe server checks permissions, and a concurrent server runs over both. The constructor starts
 * serving and waits until the start observer reports that serving began.
 */
#include "server/Server.h"

#include "server/APIServer.h"

#include "contract/TransportConfiguration.h"
#include "server/ServerStartObserver.h"
#include "server/hsdigEPConcurrentProcessor.h"
#include "transport/TPipeServer.h"

namespace hsdig {

void ServerBase::stop() {
  // The early return makes repeated stop calls, and stop after a failed construction, no-ops.
  if (!server_) return;
  server_->stop();
  server_->join();
  server_.reset();
}

Server::Server(const std::string& pipeName, std::shared_ptr<hsdigEPIf> handler)
    : ServerBase(pipeName) {
  auto handlerFactory = std::make_shared<hsdigEPIfSingletonFactory>(std::move(handler));
  auto processorFactory = std::make_shared<hsdigEPConcurrentProcessorFactory>(handlerFactory);
  auto pipeServer = std::make_shared<transport::TPipeServer>(pipeName);
  // The pipe server keeps a pointer to this member, and the destructor stops serving before the
  // member goes away.
  pipeServer->setPermissionManager(&permissionManager_);
  auto server = std::make_shared<TConcurrentServer>(pipeServer, processorFactory,
                                                    contract::makeProtocolFactory());
  auto observer = std::make_shared<ServerStartObserver>();
  server->setServerEventHandler(observer);
  server->serve();
  // Blocks until the observer reports that the server has started.
  observer->startInterface().waitForStart();
  // server_ is set only once serving started, so an earlier throw leaves nothing for stop to join.
  server_ = std::move(server);
}

Server::Server(const std::string& pipeName)
    : Server(pipeName, std::make_shared<server::APIServer>()) {}

Server::~Server() {
  stop();
}

}  // namespace hsdig
