/*
 * Keeps the connected clients by session handle behind one recursive mutex. addClient connects
 * before taking the lock, so a slow connect does not block lookups, and a client that fails to
 * connect is never listed. Removal and lookup scan in insertion order and stop at the first match.
 */
#include "client/ClientManager.h"

#include <algorithm>

#include "errors/Exception.h"
#include "errors/StatusCodes.h"

namespace hsdig::client {

ClientManager& ClientManager::instance() {
  // Never destroyed: exports may run while the process exits.
  static ClientManager* manager = new ClientManager;
  return *manager;
}

void ClientManager::addClient(ViSession session, const std::string& resourceName,
                              ClientInterface& client) {
  Status status;
  uint32_t stolenClientId = 0;
  client.connect(session, resourceName, stolenClientId, status);
  if (status.isError()) throw Exception(status);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A handle that is already listed is not refused; the later entry stays hidden behind the first
  // until that one is removed.
  clients_.emplace_back(&client, session);
}

ClientInterface& ClientManager::removeClient(ViSession session) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto found = std::find_if(clients_.begin(), clients_.end(),
                            [&](const ClientInfo& info) { return info.session() == session; });
  if (found == clients_.end()) throw Exception(status::kInvalidSessionHandle);
  ClientInterface* client = found->client();
  // Only the entry is erased; the client object itself is handed back to the caller.
  clients_.erase(found);
  return *client;
}

ClientInterface& ClientManager::getClient(ViSession session) {
  if (ClientInterface* client = findClient(session)) return *client;
  throw Exception(status::kInvalidSessionHandle);
}

ClientInterface* ClientManager::findClient(ViSession session) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const auto& info : clients_) {
    if (info.session() == session) return info.client();
  }
  return nullptr;
}

}  // namespace hsdig::client
