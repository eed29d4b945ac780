// The two entry points. A session is one connection to the host's session
// socket, kept open by this process until the session is released: the
// host counts the connections and ends when none is left, so a client
// process that dies without releasing (the kernel closes its connections)
// still lets the host end.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "HostStart.h"
#include "Places.h"
#include "sessionmanager/cvQMSessionMgrAPI.h"

namespace cvqm {

namespace {

constexpr const char* kDriver = "hsdig_32";

std::mutex sessionsMutex;
std::map<std::string, int>& sessions() {
  static std::map<std::string, int> open;  // session name -> its connection
  return open;
}

void fail(cvQMSessionMgrStatus* status, int32_t code, const std::string& text) {
  status->code = code;
  std::snprintf(status->text, sizeof status->text, "%s", text.c_str());
}

std::string systemError(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error) + " (errno = " + std::to_string(error) +
         ")";
}

// A new session name in the caller's GUID form.
std::string newSessionName() {
  std::random_device random;
  auto word = [&] { return static_cast<unsigned>(random()); };
  char text[64];
  const unsigned a = word(), b = word(), c = word(), d = word();
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%04X%08X}", a, b >> 16, b & 0xFFFF,
                c >> 16, c & 0xFFFF, d);
  return text;
}

// Holds the start lock of a resource until destroyed.
class StartLock {
 public:
  ~StartLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Waits for the lock until `deadline`; errno-style result, ETIMEDOUT when
  // it stayed held.
  int take(const std::string& path, Deadline deadline) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return errno;
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return 0;
      if (errno != EWOULDBLOCK && errno != EINTR) return errno;
      if (std::chrono::steady_clock::now() >= deadline) return ETIMEDOUT;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A connection to the host's session socket, or -1 with errno set.
int connectTo(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Opens the session on the host: "open NAME\n", answered "ok PID\n".
// Returns the host's pid, or 0 with `problem` set.
long joinHost(int fd, const std::string& name, Deadline deadline, std::string& problem) {
  const std::string request = "open " + name + "\n";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    problem = systemError("sending to the host", errno);
    return 0;
  }
  std::string reply;
  while (reply.find('\n') == std::string::npos && reply.size() < 64) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      problem = "the host did not answer within the time-out";
      return 0;
    }
    char chunk[64];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      problem = "the host closed the session before it answered";
      return 0;
    }
    reply.append(chunk, static_cast<std::size_t>(got));
  }
  long pid = 0;
  if (std::sscanf(reply.c_str(), "ok %ld", &pid) != 1 || pid <= 0) {
    problem = "the host answered \"" + reply.substr(0, reply.find('\n')) + "\"";
    return 0;
  }
  return pid;
}

void initialize(char* sessionName, const char* driverIdentifier, const char* resourceName,
                const char* optionString, int32_t timeoutMs, uint64_t* hostProcess,
                cvQMSessionMgrStatus* status) {
  if (!sessionName || !driverIdentifier || !resourceName || !optionString || !hostProcess) {
    return fail(status, CVQM_ERROR_INVALID_ARGUMENT, "A required argument is a null pointer.");
  }
  if (std::strcmp(driverIdentifier, kDriver) != 0) {
    return fail(status, CVQM_ERROR_INVALID_ARGUMENT,
                std::string("This session manager starts the driver \"") + kDriver +
                    "\" only, not \"" + driverIdentifier + "\".");
  }
  if (!*resourceName) return fail(status, CVQM_ERROR_INVALID_ARGUMENT, "The resource name is empty.");
  if (timeoutMs <= 0) {
    return fail(status, CVQM_ERROR_INVALID_ARGUMENT, "The time-out must be positive.");
  }
  const std::size_t nameLength = ::strnlen(sessionName, CVQM_SESSION_NAME_SIZE);
  if (nameLength == CVQM_SESSION_NAME_SIZE) {
    return fail(status, CVQM_ERROR_INVALID_ARGUMENT, "The session name is not terminated.");
  }
  const std::string name = nameLength > 0 ? std::string(sessionName) : newSessionName();
  {
    std::lock_guard<std::mutex> lock(sessionsMutex);
    if (sessions().count(name)) {
      return fail(status, CVQM_ERROR_INVALID_ARGUMENT,
                  "The session \"" + name + "\" is open already.");
    }
  }
  const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string resource = resourceName;
  ResourcePlaces places;
  if (const int error = placesOf(resource, places)) {
    return fail(status, CVQM_ERROR_SYSTEM, systemError("the session manager's folder", error));
  }
  // Under the start lock, a host that answers is one that does not end
  // meanwhile: it takes the same lock before it ends, and a connection made
  // here is waiting for it then. A host that was killed can still take a
  // connection while its process is torn down, and close it unanswered: the
  // join is then tried again, and finds nobody or a new host.
  constexpr int kAttempts = 3;
  int fd = -1;
  long pid = 0;
  std::string problem;
  for (int attempt = 0; attempt < kAttempts && pid == 0; ++attempt) {
    StartLock startLock;
    if (const int error = startLock.take(places.startLock, deadline)) {
      if (error == ETIMEDOUT) {
        return fail(status, CVQM_ERROR_TIMEOUT,
                    "Another process kept starting or ending the host of '" + resource +
                        "' for the whole time-out.");
      }
      return fail(status, CVQM_ERROR_SYSTEM, systemError(places.startLock.c_str(), error));
    }
    fd = connectTo(places.sessionSocket);
    if (fd < 0) {
      // Nobody serves the resource: a socket file left by a host that was
      // killed goes, and a new host starts.
      ::unlink(places.sessionSocket.c_str());
      const std::string program = hostProgram();
      if (program.empty()) {
        return fail(status, CVQM_ERROR_HOST_NOT_FOUND,
                    "The host program hsdig-host is not installed beside the session manager "
                    "library (in its folder, ../bin or ../libexec).");
      }
      const StartResult started = startHost(program, resource, optionString,
                                            places.sessionSocket, places.startLock, deadline);
      if (!started.started) return fail(status, started.code, started.error);
      fd = connectTo(places.sessionSocket);
      if (fd < 0) {
        problem = systemError("its session socket", errno);
        continue;
      }
    }
    startLock.release();
    pid = joinHost(fd, name, deadline, problem);
    if (pid == 0) ::close(fd);
  }
  if (pid == 0) {
    return fail(status, CVQM_ERROR_HOST_EXITED, "Joining the host of '" + resource + "': " + problem);
  }
  {
    std::lock_guard<std::mutex> lock(sessionsMutex);
    sessions()[name] = fd;
  }
  std::snprintf(sessionName, CVQM_SESSION_NAME_SIZE, "%s", name.c_str());
  *hostProcess = static_cast<uint64_t>(pid);
}

}  // namespace

}  // namespace cvqm

extern "C" {

__attribute__((visibility("default"))) void cvQMSessionMgrAPI_InitializeSessionOutOfProcess(
    char* sessionName, const char* driverIdentifier, const char* resourceName, int /*resetDevice*/,
    int /*idQuery*/, const char* optionString, const char* /*extra*/, int32_t timeoutMs,
    uint64_t* hostProcess, cvQMSessionMgrStatus* status) {
  if (!status || status->code < 0) return;
  try {
    cvqm::initialize(sessionName, driverIdentifier, resourceName, optionString, timeoutMs,
                     hostProcess, status);
  } catch (const std::exception& e) {
    cvqm::fail(status, CVQM_ERROR_SYSTEM, e.what());
  }
}

__attribute__((visibility("default"))) void cvQMSessionMgrAPI_ReleaseSessionOutOfProcess(
    const char* sessionName, int32_t /*timeoutMs*/, cvQMSessionMgrStatus* status) {
  if (!status || status->code < 0) return;
  if (!sessionName) {
    return cvqm::fail(status, CVQM_ERROR_INVALID_ARGUMENT, "The session name is a null pointer.");
  }
  const std::string name(sessionName, ::strnlen(sessionName, CVQM_SESSION_NAME_SIZE));
  int fd = -1;
  {
    std::lock_guard<std::mutex> lock(cvqm::sessionsMutex);
    auto it = cvqm::sessions().find(name);
    if (it != cvqm::sessions().end()) {
      fd = it->second;
      cvqm::sessions().erase(it);
    }
  }
  if (fd < 0) {
    return cvqm::fail(status, CVQM_ERROR_UNKNOWN_SESSION,
                      "This process has no session \"" + name + "\".");
  }
  // The host counts this session out when its connection closes.
  ::close(fd);
}

}  // extern "C"
