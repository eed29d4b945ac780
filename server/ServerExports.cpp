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
#include "session/IviWrapper.h"
#include "session/LanguageAccessor.h"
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

// The host session's DriverSetup "Language" becomes the process default,
// as an open through this library makes it: the host opened that session
// with the driver itself, so only the default reaches the texts its clients
// are given. A setup that cannot be read leaves the default as it is; the
// server serves either way.
void takeLanguageOfHostSession(ViSession hostSession) noexcept {
  try {
    IviWrapper session(hostSession);
    char driverSetup[256] = {};
    if (session.getAttributeViString("", IVI_ATTR_DRIVER_SETUP, 0, sizeof driverSetup, driverSetup,
                                     1) < 0) {
      return;
    }
    driverSetup[sizeof driverSetup - 1] = '\0';
    takeDefaultLanguageFrom(std::string("DriverSetup=") + driverSetup);
  } catch (...) {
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
    takeLanguageOfHostSession(hostSession);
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
