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
#include "session/SessionLock.h"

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
  Status status;
  bool useSessionError = false;
  std::unique_ptr<IviWrapper> wrapper = std::make_unique<IviWrapper>(0);
  SessionLock lock;
  try {
    auto& registrar = ClientRegistrar::instance();
    registrar.setPrivilege(static_cast<uint32_t>(clientID), static_cast<uint32_t>(privilegeLevel));
    ClientRecord client;
    registrar.copyClientRecord(static_cast<uint32_t>(clientID), client);
    wrapper = std::make_unique<IviWrapper>(client.hostID);
    const ViStatus locked = lock.lock(*wrapper);
    if (locked > 0) status.set(locked);
    const ViStatus result = hsdig_RequestPrivilege(client.hostID, privilegeLevel);
    if (result != 0) status.set(result);
    if (status.isError()) throw HostErrorException(status.code(), "");
    useSessionError = status.code() != 0;
  } catch (...) {
    remoteErrorConverter().classifyCurrentException(status, useSessionError);
  }
  remoteErrorConverter().toReplyStatus(*wrapper, status, reply.code, reply.localizedTextDescription,
                                       useSessionError, languageOf(*wrapper),
                                       kSecondaryErrorFetch);
}

void APIServer::notSupported(RetStatus& reply) {
  replyOverSessionZero(Status(status::kFunctionNotSupported), reply);
}

}  // namespace hsdig::server
