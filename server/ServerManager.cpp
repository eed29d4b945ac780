/*
 * Keeps the registry of servers, each under its pipe name and host session, and for each a list of
 * calls in progress tagged with the calling thread's kernel id. Each public method holds mutex_
 * for its whole run and finds records by linear scan. beginCall and endCall must pair on one
 * thread with one client id, or the queries that check the current thread no longer see the call.
 * At process exit the destructor stops and deletes the servers still listed, then clears the
 * client registrar.
 */
#include "server/ServerManager.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "server/ClientRegistrar.h"

namespace hsdig::server {

// Raw gettid gives the kernel id of the thread, cast to the 32 bits that ActiveCall stores.
uint32_t currentThreadId() {
  return static_cast<uint32_t>(::syscall(SYS_gettid));
}

ServerManager& ServerManager::instance() {
  // A function-local static is built once, on first use, even when several threads race to it, and
  // is destroyed at process exit.
  static ServerManager manager;
  return manager;
}

ServerManager::ServerManager() {
  // Made first, the registrar is destroyed after the manager, which clears
  // it at the end.
  ClientRegistrar::instance();
}

ServerManager::~ServerManager() {
  std::vector<ServerRecord> remaining;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The records are swapped out so that stop() and delete run without mutex_, which the stopping
    // servers' threads may still need to take.
    remaining.swap(records_);
  }
  for (auto& record : remaining) {
    try {
      record.server->stop();
    } catch (...) {
      // The process is ending; the next server is stopped all the same.
    }
    delete record.server;
  }
  ClientRegistrar::instance().clearClients();
}

void ServerManager::addServer(const std::string& pipeName, ServerInterface& server,
                              ViSession hostSession) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.push_back({&server, pipeName, hostSession, {}});
}

bool ServerManager::removeServer(ServerInterface& server) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The match is by name, then by pointer, so a server that does not own the record under its name
  // is not removed.
  auto found = std::find_if(records_.begin(), records_.end(), [&](const ServerRecord& record) {
    return record.pipeName == server.name();
  });
  if (found == records_.end() || found->server != &server) return false;
  // Taking the registrar's lock while holding mutex_ keeps the one lock order the manager allows.
  ClientRegistrar::instance().removeClientsOfHost(found->hostSession);
  records_.erase(found);
  return true;
}

ServerRecord* ServerManager::recordOf(ViSession hostSession) {
  for (auto& record : records_) {
    if (record.hostSession == hostSession) return &record;
  }
  return nullptr;
}

ServerInterface* ServerManager::findServerByHost(ViSession hostSession) {
  std::lock_guard<std::mutex> lock(mutex_);
  ServerRecord* record = recordOf(hostSession);
  return record != nullptr ? record->server : nullptr;
}

ServerInterface* ServerManager::findServerByName(const std::string& pipeName) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& record : records_) {
    if (record.pipeName == pipeName) return record.server;
  }
  return nullptr;
}

ViSession ServerManager::hostForName(const std::string& pipeName) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& record : records_) {
    if (record.pipeName == pipeName) return record.hostSession;
  }
  // An unknown name throws instead of returning a session value that could pass for a real host.
  throw Exception(status::kInvalidSessionHandle);
}

bool ServerManager::isThreadServing(ViSession hostSession) {
  std::lock_guard<std::mutex> lock(mutex_);
  ServerRecord* record = recordOf(hostSession);
  if (record == nullptr) return false;
  const uint32_t thread = currentThreadId();
  return std::any_of(record->activeCalls.begin(), record->activeCalls.end(),
                     [&](const ActiveCall& call) { return call.threadId == thread; });
}

bool ServerManager::isCallerLevel3(ViSession hostSession) {
  std::lock_guard<std::mutex> lock(mutex_);
  ServerRecord* record = recordOf(hostSession);
  if (record == nullptr) return false;
  const uint32_t thread = currentThreadId();
  // Only the first call found for this thread decides the answer.
  for (const auto& call : record->activeCalls) {
    if (call.threadId != thread) continue;
    try {
      ClientRecord client;
      ClientRegistrar::instance().copyClientRecord(call.clientId, client);
      return client.privilegeLevel == 3;
    } catch (const Exception&) {
      return false;
    }
  }
  return false;
}

void ServerManager::beginCall(ViSession hostSession, uint32_t clientId) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ServerRecord* record = recordOf(hostSession)) {
    // An unknown host records nothing, so a later isCallActive for it returns false.
    record->activeCalls.push_back({currentThreadId(), clientId});
  }
}

uint32_t ServerManager::firstCallClient(ViSession hostSession) {
  std::lock_guard<std::mutex> lock(mutex_);
  ServerRecord* record = recordOf(hostSession);
  return record != nullptr && !record->activeCalls.empty() ? record->activeCalls.front().clientId
                                                           : 0;
}

void ServerManager::endCall(ViSession hostSession, uint32_t clientId) {
  std::lock_guard<std::mutex> lock(mutex_);
  ServerRecord* record = recordOf(hostSession);
  if (record == nullptr) return;
  const uint32_t thread = currentThreadId();
  auto found = std::find_if(record->activeCalls.begin(), record->activeCalls.end(),
                            [&](const ActiveCall& call) {
                              return call.threadId == thread && call.clientId == clientId;
                            });
  // Only one matching entry is erased: a thread that runs two nested calls for client 5 holds two
  // entries, and two endCall calls are needed to clear both.
  if (found != record->activeCalls.end()) record->activeCalls.erase(found);
}

bool ServerManager::isCallActive(ViSession hostSession, uint32_t clientId) {
  std::lock_guard<std::mutex> lock(mutex_);
  ServerRecord* record = recordOf(hostSession);
  if (record == nullptr) return false;
  const uint32_t thread = currentThreadId();
  return std::any_of(record->activeCalls.begin(), record->activeCalls.end(),
                     [&](const ActiveCall& call) {
                       return call.threadId == thread && call.clientId == clientId;
                     });
}

}  // namespace hsdig::server
