// APIServer: the handler of the service, shared by every connection of a
// server. It has no state of its own; the registrar and the server manager
// hold what calls share, so concurrent calls need no lock of the handler.
//
// Every method is served: "pingServer" (nothing), the registration and
// privilege handlers here, the hand-written waveform, coefficient,
// revision and self-test handlers (WaveformHandlers.h), and the one-call
// methods by the generated frame (GeneratedHandler.h). Every failure
// travels in the reply's status, never as an exception reply.
#pragma once

#include <string>

#include "hsdigEP_methods.h"
#include "server/GeneratedHandler.h"
#include "server/WaveformHandlers.h"

namespace hsdig::server {

class APIServer : public hsdigEPIf {
 public:
#define HSDIG_API_OPERATION(name, params, args) \
  void name params override { serve<methods::name> args; }
  HSDIG_EP_HANDLER_OPERATIONS(HSDIG_API_OPERATION)
#undef HSDIG_API_OPERATION

 private:
  template <class Method, class... Values>
  void serve(Values&... values);

  // The registration handlers: the reply's status is made over session 0
  // with the secondary code 0xBFFA40BA.
  static void registerClient(RetRegisterClientSession& reply, const std::string& devGUID,
                             int32_t processID);
  static void unregisterClient(RetStatus& reply, int32_t clientID);
  // Sets the client's level, then passes it to the driver on the host
  // session, which is locked for the call.
  static void setPrivilegeAndTellTheDriver(RetStatus& reply, int32_t clientID,
                                           int32_t privilegeLevel);
};

template <class Method, class... Values>
void APIServer::serve(Values&... values) {
  if constexpr (std::is_same_v<Method, methods::pingServer>) {
    // Its reply only shows that the connection works.
  } else if constexpr (std::is_same_v<Method, methods::registerClientSession>) {
    registerClient(values...);
  } else if constexpr (std::is_same_v<Method, methods::unregisterClientSession>) {
    unregisterClient(values...);
  } else if constexpr (std::is_same_v<Method, methods::requestPrivilege>) {
    setPrivilegeAndTellTheDriver(values...);
  } else if constexpr (std::is_same_v<Method, methods::revision_query>) {
    serveRevisionQuery(values...);
  } else if constexpr (std::is_same_v<Method, methods::self_test>) {
    serveSelfTest(values...);
  } else if constexpr (std::is_same_v<Method, methods::getScalingOrNormalizationCoefficients>) {
    serveCoefficients(values...);
  } else if constexpr (std::is_same_v<Method, methods::fetchArrayMeasurement>) {
    serveArrayMeasurement(values...);
  } else if constexpr (std::is_same_v<Method, methods::omniReadOrFetch>) {
    serveReadOrFetch(values...);
  } else {
    serveDriverCall<Method>(values...);
  }
}

}  // namespace hsdig::server
