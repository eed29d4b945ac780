/*
 * Finds the process serving a resource by connecting to its Unix stream socket and asking the
 * kernel for the credentials of the listening end. Every failure lands in HostProcess::error as an
 * errno value and leaves pid at 0.
 */
#include "HostProcess.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Identity.h"
#include "transport/PipeName.h"

namespace hsdig::demo {

HostProcess findHost(const std::string& resource) {
  HostProcess host;
  const transport::PipePath path =
      transport::resolvePipePath(transport::pipeNameForResource(resource));
  host.pipePath = path.path;
  if (path.error != 0) {
    host.error = path.error;
    return host;
  }
  sockaddr_un address{};
  // sun_path must also hold the terminating NUL, so a path exactly its size is refused; the memcpy
  // below copies that NUL too.
  if (host.pipePath.size() >= sizeof address.sun_path) {
    host.error = ENAMETOOLONG;
    return host;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, host.pipePath.c_str(), host.pipePath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    host.error = errno;
    return host;
  }
  // The socket is closed whether connect fails or not, and the pid is kept only when the
  // credential read returns 0.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    host.error = errno;
  } else {
    platform::PeerCredentials peer;
    host.error = platform::peerCredentials(fd, peer);
    if (host.error == 0) host.pid = peer.pid;
  }
  ::close(fd);
  return host;
}

}  // namespace hsdig::demo
