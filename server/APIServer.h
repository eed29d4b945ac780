// APIServer: the handler of the service, shared by every connection of a
// server. It has no state of its own; the registrar and the server manager
// hold what calls share.
//
// Served now: "pingServer" (nothing), "registerClientSession",
// "unregisterClientSession" and "requestPrivilege". Every other method
// answers 0xBFFA0011 (the function is not supported) with its text, never
// an exception reply, until its driver handler exists.
#pragma once

#include <string>

#include "hsdigEP_methods.h"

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
  static void notSupported(RetStatus& reply);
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
  } else {
    auto&& reply = std::get<0>(std::forward_as_tuple(values...));
    if constexpr (std::is_same_v<std::decay_t<decltype(reply)>, RetStatus>) {
      notSupported(reply);
    } else {
      notSupported(reply.status);
    }
  }
}

}  // namespace hsdig::server
