// Starts a program of the tests as a shell would start it in the
// foreground: nothing blocked, SIGINT and SIGTERM at their defaults,
// whatever the test process inherited; standard output and error on the
// descriptors given.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>

#include <string>
#include <vector>

extern char** environ;

namespace hsdig::test {

// `args` holds the program's path first. Returns its pid, or -1 after
// recording a test failure.
inline pid_t spawnProgram(std::vector<std::string> args, int outFd, int errFd) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, stops;
  sigemptyset(&none);
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": errno " << rc;
    return -1;
  }
  return pid;
}

}  // namespace hsdig::test
