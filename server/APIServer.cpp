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

// The host session's DriverSetup "Language" becomes the process default,
// as an open through this library makes it: the host opened that session
// with the driver itself, so only the default reaches the texts its clients
// are given. Taken at each registration, where the engine binding is made
// anyway: an allocation alone does not load the engine. A setup that cannot
// be read leaves the default as it is.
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

void APIServer::registerClient(RetRegisterClientSession& reply, const std::string& devGUID,
                               int32_t processID) {
  Status status;
  try {
    const ViSession host = ServerManager::instance().hostForName(devGUID);
    takeLanguageOfHostSession(host);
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
