// Starting a resource's host program: `hsdig-host` beside this library,
// detached from the caller (its own session, reparented away from the
// caller, none of the caller's descriptors, default signal dispositions),
// and its announcement that it serves.
#pragma once

#include <chrono>
#include <string>

namespace cvqm {

using Deadline = std::chrono::steady_clock::time_point;

struct StartResult {
  bool started = false;
  long pid = 0;       // the host's process id once started
  std::string error;  // what went wrong otherwise
  int code = 0;       // the session manager's failure code
};

// The host program: HSDIG_HOST_PROGRAM when the environment names one (tests
// use it), else "hsdig-host" in this library's folder, in "../bin" or in
// "../libexec" beside it. Empty when none is there to run.
std::string hostProgram();

// Starts `program` for `resource` with the driver's `options`, its session
// socket and the start lock, and waits until the host announces that its
// pipe accepts connections, it ends, or `deadline` passes (the host is then
// stopped). Whatever the host wrote to standard error before it ended is in
// the error.
StartResult startHost(const std::string& program, const std::string& resource,
                      const std::string& options, const std::string& sessionSocket,
                      const std::string& startLock, Deadline deadline);

}  // namespace cvqm
