/*
 * Keeps the process-wide list of registered clients, each a shared ClientRecord, under one mutex.
 * Registration caps the clients per host and may evict one record to make room. Lookups throw
 * kInvalidSessionHandle for unknown IDs. The private find expects its caller to hold mutex_.
 */
#include "server/ClientRegistrar.h"

#include <algorithm>

#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "server/ProcessLiveness.h"

namespace hsdig::server {

ClientRegistrar& ClientRegistrar::instance() {
  static ClientRegistrar registrar;
  return registrar;
}

// Empty callbacks fall back to the process liveness check and start-time lookup, so tests can pass
// their own.
ClientRegistrar::ClientRegistrar(LivenessCheck isGone,
                                 std::function<uint64_t(uint32_t)> startTimeOf)
    : isGone_(isGone ? std::move(isGone)
                     : [](const ClientRecord& record) {
                         return isProcessGone(record.processID, record.processStart);
                       }),
      startTimeOf_(startTimeOf ? std::move(startTimeOf) : processStartTime) {}

uint32_t ClientRegistrar::registerClient(const std::string& devGUID, uint32_t hostID,
                                         uint32_t processID, int32_t registrationErrorID,
                                         uint32_t& stolenClientID) {
  stolenClientID = 0;
  auto candidate = std::make_shared<ClientRecord>();
  candidate->devGUID = devGUID;
  candidate->hostID = hostID;
  candidate->processID = processID;
  // The start time is looked up before the lock is taken, so the lookup does not block other
  // callers.
  candidate->processStart = startTimeOf_(processID);

  std::lock_guard<std::mutex> lock(mutex_);
  const auto ofHost = [&](const std::shared_ptr<ClientRecord>& record) {
    return record->hostID == hostID;
  };
  // At the cap, a record of the same process is evicted first, else one whose process is gone;
  // with neither, the caller's error ID is thrown and nothing changes.
  if (static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), ofHost)) >=
      kMaxClientsPerHost) {
    auto evicted = std::find_if(records_.begin(), records_.end(), [&](const auto& record) {
      return ofHost(record) && record->processID == processID;
    });
    if (evicted == records_.end()) {
      evicted = std::find_if(records_.begin(), records_.end(), [&](const auto& record) {
        return ofHost(record) && isGone_(*record);
      });
    }
    if (evicted == records_.end()) throw Exception(registrationErrorID);
    stolenClientID = (*evicted)->clientID;
    records_.erase(evicted);
  }
  // An ID is taken only after eviction succeeded, so a failed registration uses up none.
  candidate->clientID = nextClientID_++;
  records_.push_back(candidate);
  return candidate->clientID;
}

std::shared_ptr<ClientRecord>& ClientRegistrar::find(uint32_t clientID) {
  auto found = std::find_if(records_.begin(), records_.end(),
                            [&](const auto& record) { return record->clientID == clientID; });
  if (found == records_.end()) throw Exception(status::kInvalidSessionHandle);
  return *found;
}

void ClientRegistrar::unregisterClient(uint32_t clientID) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& record = find(clientID);
  // find returns a reference into records_, so its offset from data() is the index to erase.
  records_.erase(records_.begin() + (&record - records_.data()));
}

void ClientRegistrar::removeClientsOfHost(uint32_t hostID) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(records_, [&](const auto& record) { return record->hostID == hostID; });
}

void ClientRegistrar::clearClients() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

std::shared_ptr<ClientRecord> ClientRegistrar::getClientRecord(uint32_t clientID) {
  std::lock_guard<std::mutex> lock(mutex_);
  return find(clientID);
}

void ClientRegistrar::copyClientRecord(uint32_t clientID, ClientRecord& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  record = *find(clientID);
}

void ClientRegistrar::setPrivilege(uint32_t clientID, uint32_t level) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(records_.begin(), records_.end(),
                            [&](const auto& record) { return record->clientID == clientID; });
  // An unknown client is ignored here, unlike find, which throws.
  if (found == records_.end()) return;
  (*found)->privilegeLevel = level;
  // Setting level 2 drops every other level-2 client of the same host to 1. For example, if client
  // 3 is at level 2 and client 5 of that host is set to 2, client 3 ends at 1. Lower levels touch
  // no other record.
  if (level < 2) return;
  for (auto& other : records_) {
    if (other != *found && other->hostID == (*found)->hostID && other->privilegeLevel == 2) {
      other->privilegeLevel = 1;
    }
  }
}

bool ClientRegistrar::demoteControllers(uint32_t hostID) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool demoted = false;
  for (auto& record : records_) {
    if (record->hostID == hostID && record->privilegeLevel == 2) {
      record->privilegeLevel = 1;
      demoted = true;
    }
  }
  // True only when at least one record of the host was at level 2.
  return demoted;
}

}  // namespace hsdig::server
