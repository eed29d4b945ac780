// The server role's exports: remote access to one of the host's own driver
// sessions starts with AllocateServer and ends with FreeServer;
// RevokeControl takes control back from its remote clients.
#include <memory>
#include <string>

#include "conversion/RemoteErrorConverter.h"
#include "errors/StatusCodes.h"
#include "hsdigRemote/hsdigRemote.h"
#include "server/PrivilegeManager.h"
#include "server/Server.h"
#include "server/ServerManager.h"
#include "transport/PipeName.h"

using namespace hsdig;
using server::ServerManager;

namespace {

// The status of the exception being handled, in the driver's range.
ViStatus statusOfCurrentException() noexcept {
  try {
    Status status;
    remoteErrorConverter().convertCurrentException(status);
    return mapStatusCode(status.isError() ? status.code() : status::kInternalError);
  } catch (...) {
    return boundaryStatus();
  }
}

}  // namespace

extern "C" {

HSDIGREMOTE_API ViStatus hsdigRemote_AllocateServer(ViConstString resourceName,
                                                    ViSession hostSession) {
  if (resourceName == nullptr) return status::kNullPointer;
  try {
    const std::string pipeName = transport::pipeNameForResource(resourceName);
    auto& manager = ServerManager::instance();
    if (manager.findServerByName(pipeName) != nullptr) {
      // A second allocation for the same resource and session is harmless.
      return manager.hostForName(pipeName) == hostSession ? 0 : status::kServerExists;
    }
    auto server = std::make_unique<Server>(pipeName);
    manager.addServer(pipeName, *server, hostSession);
    server.release();
    return 0;
  } catch (...) {
    return statusOfCurrentException();
  }
}

HSDIGREMOTE_API ViStatus hsdigRemote_FreeServer(ViSession hostSession) {
  try {
    auto& manager = ServerManager::instance();
    ServerInterface* server = manager.findServerByHost(hostSession);
    if (server == nullptr || !manager.removeServer(*server)) return 0;
    // Every connection closes and every thread of the server ends before it
    // is released.
    std::unique_ptr<ServerInterface> owned(server);
    owned->stop();
    return 0;
  } catch (...) {
    return statusOfCurrentException();
  }
}

HSDIGREMOTE_API ViStatus hsdigRemote_RevokeControl(ViSession hostSession,
                                                   ViBoolean* controlRevoked) {
  if (controlRevoked == nullptr) return status::kInvalidParameter;
  try {
    *controlRevoked = VI_FALSE;
    server::PrivilegeManager privileges(hostSession);
    *controlRevoked = privileges.revokeControl() ? VI_TRUE : VI_FALSE;
    return 0;
  } catch (...) {
    return statusOfCurrentException();
  }
}

}  // extern "C"
