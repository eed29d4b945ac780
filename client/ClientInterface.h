// ClientInterface: one open session's connection to the process that owns
// the instrument, as the exports and the session open and close use it.
#pragma once

#include <cstdint>
#include <string>

#include "conversion/CallError.h"
#include "errors/Status.h"
#include "hsdigRemote/vitypes.h"

namespace hsdig::client {

class ClientInterface {
 public:
  virtual ~ClientInterface() = default;

  // Opens the pipe of `resourceName`'s server and registers with it as
  // `localSession`; the server's stolen client id lands in `stolenClientId`.
  // Every failure throws; the caller then calls disconnect.
  virtual void connect(ViSession localSession, const std::string& resourceName,
                       uint32_t& stolenClientId, Status& status) = 0;
  // Unregisters and drops the connection. A refusal of the server lands in
  // `status`; never throws.
  virtual void disconnect(Status& status) = 0;
  virtual const std::string& getResourceName() const = 0;
  virtual ViSession getLocalSession() const = 0;
  // The server's id of this client, sent as the session of every call; -1
  // until registration succeeded.
  virtual int32_t getRemoteSession() const = 0;
  // Has no effect in this client; kept so that the operations keep their
  // places.
  virtual void reserved() {}
  // Asks the server whether it is there (read time-out 60000 ms).
  virtual void ping() = 0;
  // Hands a pending warning of the server to `callError` unless it holds an
  // error; the pending warning is gone afterwards in every case.
  virtual void takePendingWarning(CallError& callError) = 0;
};

}  // namespace hsdig::client
