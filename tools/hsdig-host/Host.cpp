#include "Host.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "SessionListener.h"
#include "hsdig.h"
#include "hsdigRemote/hsdigRemote.h"
#include "transport/PipeName.h"

namespace hsdig::host {

namespace {

// The library's text for `status`, whole (the texts have no fixed length).
std::string textOf(ViStatus status) {
  const ViStatus length = hsdigRemote_GetErrorMessage(0, status, 0, nullptr);
  if (length < 0) return "(no text for this status)";
  std::vector<ViChar> text(static_cast<std::size_t>(length) + 1, '\0');
  if (hsdigRemote_GetErrorMessage(0, status, static_cast<ViInt32>(text.size()), text.data()) < 0) {
    return "(no text for this status)";
  }
  return text.data();
}

void report(std::FILE* err, const std::string& what, ViStatus status) {
  std::fprintf(err, "hsdig-host: %s: status 0x%08X\n  %s\n", what.c_str(),
               static_cast<unsigned>(status), textOf(status).c_str());
}

// The path the library listens on for `resource`, by the rule its clients
// follow too.
std::string pipePathOf(const std::string& resource) {
  return transport::resolvePipePath(transport::pipeNameForResource(resource)).path;
}

// True when a server listens at `path`, also one whose backlog is full (the
// probe never waits for room). The library's status for a name that a live
// server holds speaks of the connection a client could not open, which
// tells a person starting a second host little.
bool answers(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool listening =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
      errno == EAGAIN;
  ::close(fd);
  return listening;
}

}  // namespace

int serve(const Options& options, const StopSignals& stop, std::FILE* out, std::FILE* err) {
  std::string resource = options.resource;
  ViSession vi = 0;
  ViStatus status =
      hsdig_InitWithOptions(resource.data(), VI_FALSE, VI_TRUE, options.optionString.c_str(), &vi);
  if (status < 0) {
    report(err, "cannot open the simulated digitizer as '" + resource + "'", status);
    // A reset that fails leaves the session it opened.
    if (vi != 0) hsdig_close(vi);
    return kExitFailure;
  }
  // A warning still opens the session: it is shown, and the host serves.
  if (status > 0) report(err, "opening '" + resource + "' gave a warning", status);
  status = hsdigRemote_AllocateServer(resource.c_str(), vi);
  if (status != 0) {
    report(err, "cannot serve '" + resource + "'", status);
    if (answers(pipePathOf(resource))) {
      std::fprintf(err, "hsdig-host: another process serves '%s' already, on %s\n",
                   resource.c_str(), pipePathOf(resource).c_str());
    }
    hsdig_close(vi);
    return kExitFailure;
  }
  // Started by the session manager: its sessions are connections to a
  // socket of the host's own, ready before the announcement.
  const bool managed = !options.sessionSocket.empty();
  SessionListener sessions;
  if (managed) {
    std::string what;
    if (const int error = sessions.listen(options.sessionSocket, options.startLock, what)) {
      std::fprintf(err, "hsdig-host: %s: %s\n", what.c_str(), std::strerror(error));
      hsdigRemote_FreeServer(vi);
      hsdig_close(vi);
      return kExitFailure;
    }
  }
  std::fprintf(out, "hsdig-host: serving %s on %s, pid %ld\n", resource.c_str(),
               pipePathOf(resource).c_str(), static_cast<long>(::getpid()));
  std::fflush(out);
  if (managed) {
    // The session manager stops reading once the host serves: later lines
    // would find no reader.
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
      std::fflush(err);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      ::close(devNull);
    }
    sessions.start();
  }

  stop.wait();

  int exitStatus = kExitOk;
  status = hsdigRemote_FreeServer(vi);
  if (status != 0) {
    report(err, "stopping the server of '" + resource + "' failed", status);
    exitStatus = kExitFailure;
  }
  status = hsdig_close(vi);
  if (status != 0) {
    report(err, "closing the session of '" + resource + "' failed", status);
    exitStatus = kExitFailure;
  }
  return exitStatus;
}

}  // namespace hsdig::host
