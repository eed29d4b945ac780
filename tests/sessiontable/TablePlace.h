// A private place for one test's session table (a root folder under /tmp and
// a semaphore prefix of its own), a peer process that works on it, and a
// capturing diagnostic sink.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <spawn.h>
#include "platform/Diagnostic.h"
#include "session/SessionInformationManager.h"
#include "session/SharedObjectPlace.h"

extern char** environ;

namespace hsdig::test {

class TablePlace {
 public:
  TablePlace() {
    static std::atomic<int> next{0};
    char pattern[] = "/tmp/hsdig-table-XXXXXX";
    root_ = ::mkdtemp(pattern) ? pattern : "";
    prefix_ = "hsdigtest" + std::to_string(::getpid()) + "_" + std::to_string(next++) + "_";
  }
  ~TablePlace() {
    for (const auto& name : semaphores()) ::unlink(("/dev/shm/" + name).c_str());
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  sessiontable::SharedObjectPlace place() const { return {root_, prefix_}; }
  const std::string& root() const { return root_; }
  const std::string& prefix() const { return prefix_; }

  // The semaphore files of this place that exist now.
  std::vector<std::string> semaphores() const {
    std::vector<std::string> found;
    if (DIR* dir = ::opendir("/dev/shm")) {
      while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("sem." + prefix_, 0) == 0) found.push_back(name);
      }
      ::closedir(dir);
    }
    return found;
  }

 private:
  std::string root_;
  std::string prefix_;
};

// A session_table_peer run: its input is a pipe the test holds (closing it
// asks the peer to finish), its output is read line by line.
class Peer {
 public:
  Peer(const TablePlace& place, std::vector<std::string> args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: errno " << errno;
      return;
    }
    std::vector<std::string> argv = {SESSION_TABLE_PEER, place.root(), place.prefix()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (::posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << pointers[0];
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Peer() {
    closeInput();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (output_ >= 0) ::close(output_);
  }
  pid_t pid() const { return pid_; }

  // The next line, or "" after recording a failure when none comes within a
  // bound far beyond what the peer needs (it only keeps a hung peer from
  // holding the test until ctest's time-out).
  std::string readLine() {
    std::string line;
    for (;;) {
      const auto newline = buffered_.find('\n');
      if (newline != std::string::npos) {
        line = buffered_.substr(0, newline);
        buffered_.erase(0, newline + 1);
        return line;
      }
      pollfd fd{output_, POLLIN, 0};
      if (::poll(&fd, 1, 60000) <= 0) {
        ADD_FAILURE() << "peer " << pid_ << " said nothing";
        return "";
      }
      char chunk[256];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got <= 0) return "";
      buffered_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // The exit status as waitpid reports it; -1 when already reaped.
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
};

// Collects the library's diagnostic lines while it lives.
class CapturedDiagnostics {
 public:
  CapturedDiagnostics() {
    {
      std::lock_guard<std::mutex> guard(mutex());
      store().clear();
    }
    platform::setDiagnosticSink(&capture);
  }
  ~CapturedDiagnostics() { platform::setDiagnosticSink(nullptr); }
  static std::vector<std::string> lines() {
    std::lock_guard<std::mutex> guard(mutex());
    return store();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex instance;
    return instance;
  }
  static std::vector<std::string>& store() {
    static std::vector<std::string> instance;
    return instance;
  }
  static void capture(const char* line) {
    std::lock_guard<std::mutex> guard(mutex());
    store().push_back(line);
  }
};

// The resource id whose 16 bytes are all `value`.
inline sessiontable::ResourceId resource(uint8_t value) {
  sessiontable::ResourceId id;
  id.bytes.fill(value);
  return id;
}

// The objects of one session table at a place of the test's own; each test
// program adds the operations it drives them with.
struct TableObjects {
  TablePlace place;
  Status status;
  sessiontable::SessionInformationObjects objects{place.place(), sessiontable::kBaseName, status};
  sessiontable::SessionInformationManager& manager() { return *objects.manager(); }
};

}  // namespace hsdig::test
