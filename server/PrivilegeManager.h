// PrivilegeManager: the guard a handler builds around every driver call, and
// the host's way to take control back.
//
// The guard: level 0 allows no call; level 1 allows calls that do not need
// control; level 2 allows every call; level 3 or more allows every call and
// each call first takes control from the host's level-2 clients (unless
// this client's call is already running on this thread). Below level 3 the
// call is recorded as the thread's active call until the guard ends.
#pragma once

#include <cstdint>

#include "errors/Status.h"
#include "hsdigRemote/vitypes.h"
#include "server/ClientRegistrar.h"

namespace hsdig::server {

class PrivilegeManagerInterface {
 public:
  virtual ~PrivilegeManagerInterface() = default;
  // Demotes the host's level-2 clients, unless asked from inside a call of
  // the host's first active client on this thread; whether any was demoted.
  virtual bool revokeControl() = 0;
};

class PrivilegeManager : public PrivilegeManagerInterface {
 public:
  // The guard of one call of `record`'s client. Throws
  // Exception(`notEnoughPrivilegeError`) when the level does not allow the
  // call, and a negative `status` as it is; nothing stays recorded then.
  PrivilegeManager(const ClientRecord& record, bool requiresControl,
                   int32_t notEnoughPrivilegeError, const Status& status);
  // The form the host's RevokeControl uses: the client of the host's first
  // active call (0 when none), never recorded as an active call.
  explicit PrivilegeManager(ViSession hostSession);
  ~PrivilegeManager() override;
  PrivilegeManager(const PrivilegeManager&) = delete;
  PrivilegeManager& operator=(const PrivilegeManager&) = delete;

  bool revokeControl() override;

 private:
  ClientRecord record_;
  bool registered_ = false;
};

}  // namespace hsdig::server
