// Where the session manager keeps what belongs to one resource: a folder
// shared by every user of the machine, and in it, per resource, the host's
// session socket (one connection per session of a client) and a lock file
// that serialises starting and ending that resource's host.
#pragma once

#include <string>

namespace cvqm {

struct ResourcePlaces {
  std::string sessionSocket;  // the host's session socket
  std::string startLock;      // held while a host is started, joined or ends
};

// The places of `resource`. The folder is "/tmp/hsdig-session-manager"
// unless the environment variable HSDIG_SESSION_MANAGER_FOLDER names
// another (tests use their own). Created on demand with mode 1777: every
// user's clients share a resource's host, and the sticky bit keeps each
// user's files their own. Returns an errno value, 0 on success.
int placesOf(const std::string& resource, ResourcePlaces& places);

}  // namespace cvqm
