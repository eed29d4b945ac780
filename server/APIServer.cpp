#include "server/APIServer.h"

#include "conversion/CallError.h"
#include "conversion/RemoteErrorConverter.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "hsdig.h"
#include "server/ClientRegistrar.h"
#include "server/ServerManager.h"
#include "session/IviWrapper.h"
#include "session/LanguageAccessor.h"
#include "server/HandlerFrame.h"

namespace hsdig::server {

namespace {

// The reply status of a registration handler: over session 0, never the
// session's pending error.
void replyOverSessionZero(const Status& status, RetStatus& reply) {
  IviWrapper zero(0);
  remoteErrorConverter().toReplyStatus(zero, status, reply.code, reply.localizedTextDescription,
                                       false, languageOf(zero), kSecondaryErrorFetch);
}

}  // namespace

void APIServer::registerClient(RetRegisterClientSession& reply, const std::string& devGUID,
                               int32_t processID) {
  Status status;
  try {
    const ViSession host = ServerManager::instance().hostForName(devGUID);
    uint32_t stolen = 0;
    reply.clientID = static_cast<int32_t>(ClientRegistrar::instance().registerClient(
        devGUID, host, static_cast<uint32_t>(processID), status::kResourceReserved, stolen));
    reply.stolenClientID = static_cast<int32_t>(stolen);
  } catch (...) {
    remoteErrorConverter().convertCurrentException(status);
  }
  replyOverSessionZero(status, reply.status);
}

void APIServer::unregisterClient(RetStatus& reply, int32_t clientID) {
  Status status;
  try {
    ClientRegistrar::instance().unregisterClient(static_cast<uint32_t>(clientID));
  } catch (...) {
    remoteErrorConverter().convertCurrentException(status);
  }
  replyOverSessionZero(status, reply);
}

void APIServer::setPrivilegeAndTellTheDriver(RetStatus& reply, int32_t clientID,
                                             int32_t privilegeLevel) {
  // The level is set before the frame and needs no guard: a client may
  // always change its own level.
  const HandlerRules rules{false, status::kResourceReserved, kSecondaryErrorFetch, false};
  try {
    ClientRegistrar::instance().setPrivilege(static_cast<uint32_t>(clientID),
                                             static_cast<uint32_t>(privilegeLevel));
  } catch (...) {
    // The frame's record lookup answers for the client, whatever happened.
  }
  runHandlerFrame(reply, clientID, rules, [&](HandlerCall& call) {
    call.setResult(hsdig_RequestPrivilege(call.clientRec.hostID, privilegeLevel),
                   "(hsdig_RequestPrivilege(clientRec.hostID, privilegeLevel))");
  });
}

}  // namespace hsdig::server
