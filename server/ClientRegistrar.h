// ClientRegistrar: the clients registered with the servers of this process,
// at most kMaxClientsPerHost per host session, and which of them holds
// control of its host.
//
// Privilege levels: 0 registered only (no call allowed); 1 calls that do not
// need control; 2 every call, holding control (at most one client of a host
// after any setPrivilege); 3 or more every call, each call taking control
// from the others first.
//
// Threads: every operation holds the registrar's lock for its whole run.
// Lock order: the server manager's lock may be held while this one is taken,
// never the reverse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hsdig::server {

struct ClientRecord {
  std::string devGUID;  // the pipe name the client registered through
  uint32_t clientID = 0;
  uint32_t hostID = 0;  // the host session of that pipe's server
  uint32_t privilegeLevel = 0;
  uint32_t processID = 0;
  // When the client process started (clock ticks since boot; 0 unknown),
  // so that a recycled process id is not taken for the registered process.
  uint64_t processStart = 0;
};

class ClientRegistrarInterface {
 public:
  virtual ~ClientRegistrarInterface() = default;
  // A new record (level 0) under the next client id; `stolenClientID` gets
  // the id of a record evicted to make room, else 0. A full host evicts the
  // record of the same process, else the oldest whose process is gone, else
  // throws Exception(`registrationErrorID`) and the next id stays unused.
  virtual uint32_t registerClient(const std::string& devGUID, uint32_t hostID,
                                  uint32_t processID, int32_t registrationErrorID,
                                  uint32_t& stolenClientID) = 0;
  // Exception 0xBFFA1190 for an unknown id.
  virtual void unregisterClient(uint32_t clientID) = 0;
  virtual void removeClientsOfHost(uint32_t hostID) = 0;
  virtual void clearClients() = 0;
  // Exception 0xBFFA1190 for an unknown id.
  virtual std::shared_ptr<ClientRecord> getClientRecord(uint32_t clientID) = 0;
  virtual void copyClientRecord(uint32_t clientID, ClientRecord& record) = 0;
  // Sets the level (an unknown id changes nothing); a level of 2 or more
  // sends the host's other clients at level 2 to level 1.
  virtual void setPrivilege(uint32_t clientID, uint32_t level) = 0;
  // Sends the host's clients at level 2 to level 1; whether any was.
  virtual bool demoteControllers(uint32_t hostID) = 0;
};

class ClientRegistrar : public ClientRegistrarInterface {
 public:
  static constexpr std::size_t kMaxClientsPerHost = 5;
  // Whether the process of a record is gone.
  using LivenessCheck = std::function<bool(const ClientRecord&)>;

  // The process's registrar, made on first use.
  static ClientRegistrar& instance();

  // `isGone` decides evictions; by default the process table does
  // (ProcessLiveness.h). `startTimeOf` gives a registering process's start
  // time; by default the process table's.
  explicit ClientRegistrar(LivenessCheck isGone = {},
                           std::function<uint64_t(uint32_t)> startTimeOf = {});

  uint32_t registerClient(const std::string& devGUID, uint32_t hostID, uint32_t processID,
                          int32_t registrationErrorID, uint32_t& stolenClientID) override;
  void unregisterClient(uint32_t clientID) override;
  void removeClientsOfHost(uint32_t hostID) override;
  void clearClients() override;
  std::shared_ptr<ClientRecord> getClientRecord(uint32_t clientID) override;
  void copyClientRecord(uint32_t clientID, ClientRecord& record) override;
  void setPrivilege(uint32_t clientID, uint32_t level) override;
  bool demoteControllers(uint32_t hostID) override;

 private:
  std::shared_ptr<ClientRecord>& find(uint32_t clientID);  // throws for an unknown id

  LivenessCheck isGone_;
  std::function<uint64_t(uint32_t)> startTimeOf_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<ClientRecord>> records_;  // in registration order
  uint32_t nextClientID_ = 1;
};

}  // namespace hsdig::server
