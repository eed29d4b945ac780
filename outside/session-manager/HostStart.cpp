#include "HostStart.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sessionmanager/cvQMSessionMgrAPI.h"

namespace cvqm {

namespace {

constexpr std::size_t kMostOutput = 4096;

std::string folderOfThisLibrary() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&hostProgram), &info) == 0 || !info.dli_fname) return "";
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool runnable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

int millisecondsLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// In the detached child, between fork and exec: only async-signal-safe
// calls. Standard output and error go to `output`; every other descriptor
// closes; signals are as a new program expects them.
[[noreturn]] void becomeHost(int output, char* const argv[]) {
  if (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0) ::_exit(127);
  const int devNull = ::open("/dev/null", O_RDONLY);
  if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
  ::syscall(SYS_close_range, 3u, ~0u, 0u);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &defaults, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execv(argv[0], argv);
  ::_exit(127);
}

StartResult failure(int code, std::string text) {
  StartResult r;
  r.code = code;
  r.error = std::move(text);
  return r;
}

}  // namespace

std::string hostProgram() {
  if (const char* chosen = std::getenv("HSDIG_HOST_PROGRAM"); chosen && *chosen) {
    return runnable(chosen) ? chosen : "";
  }
  const std::string folder = folderOfThisLibrary();
  for (const char* place : {"/hsdig-host", "/../bin/hsdig-host", "/../libexec/hsdig-host"}) {
    const std::string path = folder + place;
    if (runnable(path)) return path;
  }
  return "";
}

StartResult startHost(const std::string& program, const std::string& resource,
                      const std::string& options, const std::string& sessionSocket,
                      const std::string& startLock, Deadline deadline) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> args = {program,       resource,      "--options", options,
                                   "--sessions", sessionSocket, "--lock",    startLock};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int output[2], pidPipe[2];
  if (::pipe2(output, O_CLOEXEC) != 0) {
    return failure(CVQM_ERROR_SYSTEM, std::string("pipe: ") + std::strerror(errno));
  }
  if (::pipe2(pidPipe, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(output[0]);
    ::close(output[1]);
    return failure(CVQM_ERROR_SYSTEM, std::string("pipe: ") + std::strerror(error));
  }
  // Forked twice: the host belongs to no process of the caller's, so it
  // outlives the caller when other clients still use it and is never a
  // zombie the caller must reap.
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int error = errno;
    for (int fd : {output[0], output[1], pidPipe[0], pidPipe[1]}) ::close(fd);
    return failure(CVQM_ERROR_SYSTEM, std::string("fork: ") + std::strerror(error));
  }
  if (middle == 0) {
    ::setsid();
    const pid_t host = ::fork();
    if (host == 0) becomeHost(output[1], argv.data());
    if (host > 0) (void)!::write(pidPipe[1], &host, sizeof host);
    ::_exit(host > 0 ? 0 : 127);
  }
  ::close(output[1]);
  ::close(pidPipe[1]);
  int middleStatus = 0;
  while (::waitpid(middle, &middleStatus, 0) < 0 && errno == EINTR) {
  }
  pid_t host = 0;
  const bool forked = ::read(pidPipe[0], &host, sizeof host) == sizeof host && host > 0;
  ::close(pidPipe[0]);
  if (!forked) {
    ::close(output[0]);
    return failure(CVQM_ERROR_SYSTEM, "the host process could not be started (fork failed)");
  }

  // The announcement: "hsdig-host: serving RESOURCE on PATH, pid PID".
  std::string text;
  StartResult result;
  for (;;) {
    // A warning of the driver's may come first, on standard error.
    const std::size_t line = text.find("hsdig-host: serving");
    if (line != std::string::npos && text.find('\n', line) != std::string::npos) {
      result.started = true;
      result.pid = host;
      break;
    }
    pollfd p{output[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, millisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      ::kill(host, SIGTERM);
      result = failure(CVQM_ERROR_TIMEOUT, "the host did not serve '" + resource +
                                               "' within the time-out; it was stopped");
      break;
    }
    char chunk[512];
    const ssize_t got = ::read(output[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Ended (or closed its output) before serving: what it said is why.
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      result = failure(CVQM_ERROR_HOST_EXITED,
                       "the host for '" + resource + "' ended before it served" +
                           (text.empty() ? std::string(".") : ": " + text));
      break;
    }
    if (text.size() < kMostOutput) text.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(output[0]);
  return result;
}

}  // namespace cvqm
