// The sessions of a host started by the session manager: every session of
// a client is one connection to the host's session socket, opened with
// "open NAME\n" and answered "ok PID\n", held until the session is released
// or its process ends (the kernel closes the connection then). When the last
// connection closes, or none arrives within a minute of the start, the host
// ends itself: it raises SIGTERM, which the main thread takes as any stop.
//
// Ending and joining are serialised by the start lock the session manager
// also takes: the listener holds it from its decision to end until the
// process exits, and ends only when no connection waits, so a client that
// connected under the lock is always served.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace hsdig::host {

class SessionListener {
 public:
  SessionListener() = default;
  SessionListener(const SessionListener&) = delete;
  SessionListener& operator=(const SessionListener&) = delete;
  // Stops the listener; the socket file goes, under the start lock.
  ~SessionListener();

  // Listens at `socketPath` (a stale file there is replaced). Returns 0 or
  // the errno of the failing step, with `what` naming it.
  int listen(const std::string& socketPath, const std::string& lockPath, std::string& what);
  // Serves the session socket on a thread of its own.
  void start();

 private:
  void run();
  // Ends the host when nobody waits to join; false when somebody does.
  bool endUnlessJoined();

  std::string socketPath_, lockPath_;
  int listenFd_ = -1, lockFd_ = -1, wakeFd_ = -1;
  bool socketRemoved_ = false;
  std::thread thread_;
};

}  // namespace hsdig::host
