/*
 * Keeps a managed host alive while session-manager clients stay connected. listen binds a Unix
 * socket, and start runs a poll thread that answers each "open ..." line with "ok PID". The thread
 * sends the process SIGTERM when nobody connects within a minute or the last connection closes.
 * Removal of the socket happens under an exclusive flock on the start lock. The destructor wakes
 * the thread through the eventfd and joins it.
 */
#include "SessionListener.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

namespace hsdig::host {

namespace {

// A host nobody joins (its starter died before it could) ends after this.
constexpr int kFirstSessionWithinMs = 60 * 1000;
// An opening line longer than this is no session manager's.
constexpr std::size_t kLongestRequest = 512;

}  // namespace

int SessionListener::listen(const std::string& socketPath, const std::string& lockPath,
                            std::string& what) {
  socketPath_ = socketPath;
  lockPath_ = lockPath;
  sockaddr_un address{};
  // sun_path needs room for the terminating NUL, so a path exactly its size is rejected.
  if (socketPath.size() >= sizeof address.sun_path) {
    what = "the session socket path is too long";
    return ENAMETOOLONG;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // The file is opened only to take flock on it, and it is created if absent.
  lockFd_ = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) {
    what = "opening the start lock " + lockPath;
    return errno;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (wakeFd_ < 0 || listenFd_ < 0) {
    what = "making the session socket";
    return errno;
  }
  // The starter removed a stale file under the start lock; whatever is
  // there now is stale too (the lock is still the starter's).
  ::unlink(socketPath.c_str());
  // Mode 0666 lets processes of other users connect. The backlog of 64 holds connections until the
  // thread accepts them.
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(socketPath.c_str(), 0666) != 0 || ::listen(listenFd_, 64) != 0) {
    what = "listening at " + socketPath;
    return errno;
  }
  return 0;
}

void SessionListener::start() {
  thread_ = std::thread([this] { run(); });
}

SessionListener::~SessionListener() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
    thread_.join();
  }
  if (!socketRemoved_ && listenFd_ >= 0) {
    // Under the start lock, so a starter never joins a host that is going.
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX);
    ::unlink(socketPath_.c_str());
  }
  for (int fd : {listenFd_, wakeFd_}) {
    if (fd >= 0) ::close(fd);
  }
  // The start lock stays held until the process is gone.
}

// With the lock held, this returns true after removing the socket and sending SIGTERM to its own
// process, and the lock is then kept. If a connection is pending, the lock is released and false
// is returned, so the host stays.
bool SessionListener::endUnlessJoined() {
  while (::flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) {
  }
  pollfd waiting{listenFd_, POLLIN, 0};
  if (::poll(&waiting, 1, 0) > 0) {
    ::flock(lockFd_, LOCK_UN);
    return false;
  }
  ::unlink(socketPath_.c_str());
  socketRemoved_ = true;
  ::kill(::getpid(), SIGTERM);
  return true;
}

void SessionListener::run() {
  struct Connection {
    std::string request;
    bool answered = false;
  };
  std::map<int, Connection> connections;
  bool joined = false;
  const auto started = std::chrono::steady_clock::now();
  // For example, "ok 1234\n" for pid 1234.
  const std::string answer = "ok " + std::to_string(::getpid()) + "\n";
  for (;;) {
    std::vector<pollfd> watched = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
    for (const auto& [fd, c] : connections) watched.push_back({fd, POLLIN, 0});
    int timeout = -1;
    if (!joined) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - started);
      // Example: 20 s after start the timeout is 40000 ms. Once anyone has connected it is -1,
      // which waits without end.
      timeout = std::max(0, kFirstSessionWithinMs - static_cast<int>(waited.count()));
    }
    const int ready = ::poll(watched.data(), watched.size(), timeout);
    // Any poll failure other than a signal ends the thread but leaves the host running.
    if (ready < 0 && errno != EINTR) return;
    if (ready == 0 && !joined && connections.empty()) {
      if (endUnlessJoined()) return;
      continue;
    }
    // Only the destructor writes the eventfd.
    if (watched[0].revents) return;
    if (watched[1].revents & POLLIN) {
      for (;;) {
        // Accepts until the nonblocking socket has no more pending connections.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        connections[fd] = Connection{};
        joined = true;
      }
    }
    bool closed = false;
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (!watched[i].revents) continue;
      const int fd = watched[i].fd;
      Connection& c = connections[fd];
      char chunk[256];
      // One read happens per readiness, so a line that arrives in pieces is collected in request.
      const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got > 0 && !c.answered) {
        c.request.append(chunk, static_cast<std::size_t>(got));
        // A complete line starting "open " is answered once. A partial send falls through and
        // closes the connection.
        if (c.request.find('\n') != std::string::npos && c.request.compare(0, 5, "open ") == 0) {
          c.answered = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(answer.size());
          if (c.answered) continue;
        } else if (c.request.size() <= kLongestRequest &&
                   c.request.find('\n') == std::string::npos) {
          // An unfinished line of up to 512 bytes waits for more. A longer one, or a finished line
          // not starting with "open ", closes the connection.
          continue;
        }
      } else if (got > 0) {
        continue;  // nothing more is expected; ignored
      }
      // Ended, failed or not a session manager's request: the session ends.
      ::close(fd);
      connections.erase(fd);
      closed = true;
    }
    // Closing the last connection ends the host, unless a new connection is already waiting.
    if (closed && connections.empty() && endUnlessJoined()) return;
  }
}

}  // namespace hsdig::host
