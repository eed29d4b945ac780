// A server a benchmark measures, run in a child process of its own, as the
// instrument's owner would run it, and read from /proc while it serves.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace hsdig::bench {

struct ServerProcess {
  pid_t pid = -1;
  int control = -1;  // closing it tells the child to stop serving and exit

  // A field of the child's /proc status ("Threads:", "VmRSS:", ...); -1 when
  // it cannot be read.
  long statusField(const char* key) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    }
    return -1;
  }
  // The threads serving: all of the child's but its main thread, which only
  // waits for the end of the benchmark.
  long serverThreads() const { return statusField("Threads:") - 1; }
  long peakKiB() const { return statusField("VmHWM:"); }
  long residentKiB() const { return statusField("VmRSS:"); }

  void finish() {
    if (control >= 0) ::close(control);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    pid = -1;
    control = -1;
  }
};

// Runs `serve` in a child; it returns once serving, with what ends serving
// (or nothing). The child exits when the parent closes the control pipe.
// Every child is forked before the benchmark starts a thread of its own.
inline ServerProcess spawnServer(const std::function<std::function<void()>()>& serve) {
  // The control ends of the servers already running: a child must not keep
  // them open, or closing them would not tell those servers to exit.
  static std::vector<int> otherControls;
  // Close-on-exec, so that programs the benchmark starts later do not hold
  // the control end open either.
  int ready[2], control[2];
  if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(control, O_CLOEXEC) != 0) {
    std::perror("bench: pipe");
    std::exit(1);
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("bench: fork");
    std::exit(1);
  }
  if (pid == 0) {
    for (int fd : otherControls) ::close(fd);
    ::close(ready[0]);
    ::close(control[1]);
    std::function<void()> stop = serve();
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) _exit(2);
    while (::read(control[0], &c, 1) > 0) {
    }
    if (stop) stop();
    _exit(0);
  }
  ::close(ready[1]);
  ::close(control[0]);
  char c;
  if (::read(ready[0], &c, 1) != 1) {
    std::fprintf(stderr, "bench: a server failed to start\n");
    std::exit(1);
  }
  ::close(ready[0]);
  otherControls.push_back(control[1]);
  return ServerProcess{pid, control[1]};
}

}  // namespace hsdig::bench
