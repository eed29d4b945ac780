// ClientManager: the process's open sessions and their clients, keyed by the
// client-side session handle. One instance, made on first use and never
// destroyed while the library is loaded.
//
// The lookup lock is held only while the list is read or changed, never
// during a remote call, so calls on different sessions, and several calls
// on one session, run at once.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "client/ClientInterface.h"

namespace hsdig::client {

// One registered client (not owned) and the handle it was added under.
class ClientInfo {
 public:
  ClientInfo(ClientInterface* client, ViSession session) : client_(client), session_(session) {}
  virtual ~ClientInfo() = default;
  ClientInterface* client() const { return client_; }
  ViSession session() const { return session_; }

 private:
  ClientInterface* client_;
  ViSession session_;
};

class ClientManagerInterface {
 public:
  virtual ~ClientManagerInterface() = default;
  // Connects `client` (without the lock; an error it leaves in its status
  // is thrown), then registers it under `session`.
  virtual void addClient(ViSession session, const std::string& resourceName,
                         ClientInterface& client) = 0;
  // Unregisters the first client of `session` and returns it; Exception
  // 0xBFFA1190 when there is none.
  virtual ClientInterface& removeClient(ViSession session) = 0;
  // The first client of `session`; Exception 0xBFFA1190 when there is none.
  virtual ClientInterface& getClient(ViSession session) = 0;
  // The same, or nullptr.
  virtual ClientInterface* findClient(ViSession session) = 0;
};

class ClientManager : public ClientManagerInterface {
 public:
  static ClientManager& instance();

  void addClient(ViSession session, const std::string& resourceName,
                 ClientInterface& client) override;
  ClientInterface& removeClient(ViSession session) override;
  ClientInterface& getClient(ViSession session) override;
  ClientInterface* findClient(ViSession session) override;

 private:
  std::recursive_mutex mutex_;
  std::vector<ClientInfo> clients_;  // in insertion order, guarded by mutex_
};

}  // namespace hsdig::client
