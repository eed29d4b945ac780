/*
 * Builds the guard for one driver call. It first checks the client's privilege level. Below level
 * 3 it records the call as active with ServerManager until the destructor ends it. At level 3 or
 * more it demotes the host's controllers, unless this client's call is already active.
 */
#include "server/PrivilegeManager.h"

#include "errors/Exception.h"
#include "server/ServerManager.h"

namespace hsdig::server {

PrivilegeManager::PrivilegeManager(const ClientRecord& record, bool requiresControl,
                                   int32_t notEnoughPrivilegeError, const Status& status)
    : record_(record) {
  const uint32_t level = record_.privilegeLevel;
  // Worked levels: 0 always throws. 1 passes only when requiresControl is false. 2 and above
  // always pass.
  if (level < 2 && !(level == 1 && !requiresControl)) throw Exception(notEnoughPrivilegeError);
  auto& manager = ServerManager::instance();
  if (level < 3) {
    manager.beginCall(record_.hostID, record_.clientID);
    registered_ = true;
  } else if (!manager.isCallActive(record_.hostID, record_.clientID)) {
    ClientRegistrar::instance().demoteControllers(record_.hostID);
  }
  // The status is checked only after the call was recorded, so the recording is undone here before
  // the throw.
  if (status.isError()) {
    // The guard's end does not run after a throw from here: the call it
    // recorded is ended now, so no stale active call stays behind.
    if (registered_) manager.endCall(record_.hostID, record_.clientID);
    registered_ = false;
    throw Exception(status);
  }
}

// registered_ stays false here, so the destructor never ends a call for this form.
PrivilegeManager::PrivilegeManager(ViSession hostSession) {
  record_.hostID = hostSession;
  record_.clientID = ServerManager::instance().firstCallClient(hostSession);
}

PrivilegeManager::~PrivilegeManager() {
  if (registered_) ServerManager::instance().endCall(record_.hostID, record_.clientID);
}

bool PrivilegeManager::revokeControl() {
  // A nonzero client with an active call means this was asked from inside that call: nothing is
  // demoted and false is returned.
  if (record_.clientID != 0 &&
      ServerManager::instance().isCallActive(record_.hostID, record_.clientID)) {
    return false;
  }
  return ClientRegistrar::instance().demoteControllers(record_.hostID);
}

}  // namespace hsdig::server
