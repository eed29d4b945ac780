// OutOfProcessSessionManager: the server-side session of one client
// session, started in a host process through the out-of-process session
// manager library (sessionmanager/cvQMSessionMgrAPI.h) and released again.
// One per session that uses it; the session's private attribute
// HSDIG_ATTR_OOP_SESSION_MANAGER_PTR holds it between open and close.
//
// The session is started only when the device's three debug-session
// settings (enabled, setting, third) are all true; otherwise initialize
// does nothing and the client connects to a host that serves the resource
// already.
#pragma once

#include <cstdint>
#include <string>

#include "errors/Status.h"
#include "hsdigRemote/vitypes.h"
#include "sessionmanager/cvQMSessionMgrAPI.h"

namespace hsdig::client {

// The private attribute that holds a session's manager (type address).
inline constexpr ViAttr kOopSessionManagerAttribute = 1100132;
inline constexpr const char* kOopSessionManagerAttributeName = "HSDIG_ATTR_OOP_SESSION_MANAGER_PTR";
// The driver the session manager starts, and its time-out for a start or a
// release.
inline constexpr const char* kOutOfProcessDriver = "hsdig_32";
inline constexpr int32_t kSessionManagerTimeoutMs = 10000;

class OutOfProcessSessionManagerInterface {
 public:
  virtual ~OutOfProcessSessionManagerInterface() = default;
  // Starts the server-side session when the device asks for it; throws
  // the session manager's failure (throwSessionManagerFailure).
  virtual void initialize() = 0;
  // Ends the server-side session that initialize started; throws on failure.
  virtual void release() = 0;
  // Asks for control of the session (privilege level 3); the result.
  virtual ViStatus requestControl(ViSession session) = 0;
  virtual bool isInitialized() const = 0;
};

class OutOfProcessSessionManager : public OutOfProcessSessionManagerInterface {
 public:
  // Looks the device up (its debug-session settings); throws what the
  // lookup throws.
  OutOfProcessSessionManager(const char* resourceName, ViBoolean idQuery, ViBoolean resetDevice,
                             std::string optionString, uint32_t language);

  void initialize() override;
  void release() override;
  ViStatus requestControl(ViSession session) override;
  bool isInitialized() const override { return initialized_; }

  // The host's process id once started (the session manager's output).
  uint64_t hostProcess() const { return hostProcess_; }

 private:
  const char* resourceName_;  // the caller's text, not copied
  uint16_t idQuery_;
  uint16_t resetDevice_;
  std::string optionString_;
  uint32_t language_;
  bool debugEnabled_ = false;
  bool debugSetting_ = false;
  bool debugThird_ = false;
  bool initialized_ = false;
  uint64_t hostProcess_ = 0;
  char sessionName_[CVQM_SESSION_NAME_SIZE] = {};
};

// A session manager's failure as an Exception: the server cannot be reached
// (0xBFFA9156), with the manager's text and its code ("Original error") as
// elaborations.
[[noreturn]] void throwSessionManagerFailure(const cvQMSessionMgrStatus& status);

}  // namespace hsdig::client
