// One run of a program as a person starts it (hsdig-host, or a client
// process of the tests): a process of its own, with standard output and
// standard error each read through a pipe of the test.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/SpawnProgram.h"

namespace hsdig::test {

// How long a run may take to say something or to end before it counts as
// hung. Far beyond what a run needs; it only keeps a broken host from
// holding the test until ctest's time-out.
inline constexpr std::chrono::seconds kHangBound{30};

// A resource name no other run on this machine uses: the host's socket
// lives in the machine-wide socket folder, which a test cannot make private
// for another process.
inline std::string uniqueResource() {
  static std::atomic<int> next{0};
  return "SIM::HostTest" + std::to_string(::getpid()) + "-" + std::to_string(next++);
}

class ChildProcess {
 public:
  // `args` holds the program's path first.
  explicit ChildProcess(std::vector<std::string> args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: errno " << errno;
      return;
    }
    pid_ = spawnProgram(std::move(args), out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    out_.fd = out[0];
    err_.fd = err[0];
  }

  // A process still running is killed; the socket and the name lock file of
  // the pipe it announced are removed, so the machine's socket folder keeps
  // nothing of the test.
  ~ChildProcess() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, &waitStatus_, 0) < 0 && errno == EINTR) {
      }
    }
    if (!pipePath_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(pipePath_, ignored);
      std::filesystem::remove(pipePath_ + "." + std::to_string(::getuid()) + ".lock", ignored);
    }
    for (int fd : {out_.fd, err_.fd}) {
      if (fd >= 0) ::close(fd);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The first line of standard output, once it is complete; what there is
  // when the host closed its output or did not finish the line in time.
  std::string firstLine() {
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    while (out_.text.find('\n') == std::string::npos && out_.fd >= 0 &&
           std::chrono::steady_clock::now() < deadline) {
      pump();
    }
    return out_.text.substr(0, out_.text.find('\n') + 1);
  }

  // Remembers the pipe path the host announced, for the clean-up.
  void announced(const std::string& pipePath) { pipePath_ = pipePath; }

  void signal(int number) { EXPECT_EQ(::kill(pid_, number), 0) << "errno " << errno; }

  // Waits for the end and all of its output; returns the wait status, or -1
  // when the process is still running after kHangBound.
  int waitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    while ((running() || out_.fd >= 0 || err_.fd >= 0) &&
           std::chrono::steady_clock::now() < deadline) {
      pump();
    }
    return running() ? -1 : waitStatus_;
  }

  // Reads what has arrived on standard output and standard error, waiting
  // at most 100 ms.
  void poll() { pump(); }

  // Everything read from standard output and standard error so far.
  const std::string& out() const { return out_.text; }
  const std::string& err() const { return err_.text; }

 private:
  struct Stream {
    int fd = -1;
    std::string text;
  };

  bool running() {
    if (pid_ <= 0 || exited_) return false;
    pid_t got;
    while ((got = ::waitpid(pid_, &waitStatus_, WNOHANG)) < 0 && errno == EINTR) {
    }
    exited_ = got == pid_;
    return !exited_;
  }

  // Reads what either stream has, waiting at most 100 ms; a stream at its
  // end is closed.
  void pump() {
    pollfd fds[2] = {{out_.fd, POLLIN, 0}, {err_.fd, POLLIN, 0}};
    if (::poll(fds, 2, 100) <= 0) return;
    for (auto* stream : {&out_, &err_}) {
      pollfd& polled = stream == &out_ ? fds[0] : fds[1];
      if (stream->fd < 0 || (polled.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char chunk[512];
      const ssize_t got = ::read(stream->fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ::close(stream->fd);
        stream->fd = -1;
      } else {
        stream->text.append(chunk, static_cast<size_t>(got));
      }
    }
  }

  pid_t pid_ = -1;
  bool exited_ = false;
  int waitStatus_ = -1;
  Stream out_, err_;
  std::string pipePath_;
};

// hsdig-host with `args`.
class HostProcess : public ChildProcess {
 public:
  explicit HostProcess(std::vector<std::string> args) : ChildProcess(withHost(std::move(args))) {}

 private:
  static std::vector<std::string> withHost(std::vector<std::string> args) {
    args.insert(args.begin(), HSDIG_HOST_PROGRAM);
    return args;
  }
};

}  // namespace hsdig::test
