// ServerManager: the servers this process runs for its own driver sessions
// (host sessions), by pipe name and host session, and which thread is
// executing a call for which client (the privilege guard reads it).
//
// One instance, made on first use. At process end every server still
// registered is stopped and joined before it is released, so no thread of
// the library outlives it, and the client registrar is cleared.
//
// Threads: every operation holds the manager's lock for its whole run; it
// is never held while a server is built, stopped or deleted. The registrar's
// lock may be taken while it is held, never the reverse. Active calls are
// keyed by the calling thread, so beginCall, endCall and isCallActive run on
// the thread that executes the call.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "hsdigRemote/vitypes.h"
#include "server/Server.h"

namespace hsdig::server {

struct ActiveCall {
  uint32_t threadId;
  uint32_t clientId;
};

struct ServerRecord {
  ServerInterface* server;  // deleted by FreeServer after its record is gone
  std::string pipeName;
  ViSession hostSession;
  std::vector<ActiveCall> activeCalls;
};

class ServerManagerInterface {
 public:
  virtual ~ServerManagerInterface() = default;
  virtual void addServer(const std::string& pipeName, ServerInterface& server,
                         ViSession hostSession) = 0;
  // Removes the record of `server` and the client records of its host;
  // whether it was there (of two threads freeing one server, one removes it
  // and stops and deletes it).
  virtual bool removeServer(ServerInterface& server) = 0;
  virtual ServerInterface* findServerByHost(ViSession hostSession) = 0;
  virtual ServerInterface* findServerByName(const std::string& pipeName) = 0;
  // Exception 0xBFFA1190 for an unknown name.
  virtual ViSession hostForName(const std::string& pipeName) = 0;
  // Whether the calling thread executes a call of a client of the host.
  virtual bool isThreadServing(ViSession hostSession) = 0;
  // Whether the client of the calling thread's first call on the host is at
  // privilege level 3.
  virtual bool isCallerLevel3(ViSession hostSession) = 0;
  virtual void beginCall(ViSession hostSession, uint32_t clientId) = 0;
  // The client of the host's first active call; 0 when there is none.
  virtual uint32_t firstCallClient(ViSession hostSession) = 0;
  virtual void endCall(ViSession hostSession, uint32_t clientId) = 0;
  virtual bool isCallActive(ViSession hostSession, uint32_t clientId) = 0;
};

class ServerManager : public ServerManagerInterface {
 public:
  static ServerManager& instance();

  ServerManager();
  // Stops, joins and releases every server still registered.
  ~ServerManager() override;

  void addServer(const std::string& pipeName, ServerInterface& server,
                 ViSession hostSession) override;
  bool removeServer(ServerInterface& server) override;
  ServerInterface* findServerByHost(ViSession hostSession) override;
  ServerInterface* findServerByName(const std::string& pipeName) override;
  ViSession hostForName(const std::string& pipeName) override;
  bool isThreadServing(ViSession hostSession) override;
  bool isCallerLevel3(ViSession hostSession) override;
  void beginCall(ViSession hostSession, uint32_t clientId) override;
  uint32_t firstCallClient(ViSession hostSession) override;
  void endCall(ViSession hostSession, uint32_t clientId) override;
  bool isCallActive(ViSession hostSession, uint32_t clientId) override;

 private:
  ServerRecord* recordOf(ViSession hostSession);  // the first; nullptr when none

  std::mutex mutex_;
  std::vector<ServerRecord> records_;  // in order of addition
};

// The platform's id of the calling thread.
uint32_t currentThreadId();

}  // namespace hsdig::server
