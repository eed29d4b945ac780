// The process that serves a resource, found the way any client finds it: the
// pipe path by the transport's naming rule, the pid from the kernel's record
// of who listens at the other end of that pipe.
#pragma once

#include <sys/types.h>

#include <string>

namespace hsdig::demo {

struct HostProcess {
  std::string pipePath;
  pid_t pid = 0;
  int error = 0;  // 0, or the errno of the failed connection or credential read
};

// Connects to the resource's pipe once, reads the listener's credentials and
// hangs up without sending anything.
HostProcess findHost(const std::string& resource);

}  // namespace hsdig::demo
