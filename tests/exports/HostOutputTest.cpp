// Thrift's process-wide diagnostic output belongs to the host: loading and
// unloading libhsdigRemote.so leaves it as the host set it. Checked in a
// real host process (thrift_output_host), since a library that takes the
// output over shows it only in a process that loads and unloads it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/SpawnProgram.h"


namespace {

struct Outcome {
  int waitStatus = -1;
  std::string output;  // standard output and error, in order
};

// Runs `args` to its end with standard output and error collected.
Outcome run(std::vector<std::string> args) {
  Outcome outcome;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: errno " << errno;
    return outcome;
  }
  const pid_t pid = hsdig::test::spawnProgram(std::move(args), out[1], out[1]);
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return outcome;
  }
  char chunk[512];
  for (;;) {
    const ssize_t got = ::read(out[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    outcome.output.append(chunk, static_cast<size_t>(got));
  }
  ::close(out[0]);
  while (::waitpid(pid, &outcome.waitStatus, 0) < 0 && errno == EINTR) {
  }
  return outcome;
}

std::string sibling(const char* program) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
}

TEST(HostThriftOutput, StaysTheHostsWhileLoadedAndAfterUnloading) {
  const Outcome outcome = run({sibling("thrift_output_host"), HSDIG_LIBRARY_PATH});
  ASSERT_FALSE(WIFSIGNALED(outcome.waitStatus))
      << "the host died of signal " << WTERMSIG(outcome.waitStatus) << " ("
      << ::strsignal(WTERMSIG(outcome.waitStatus)) << ")\n"
      << outcome.output;
  ASSERT_TRUE(WIFEXITED(outcome.waitStatus)) << outcome.output;
  EXPECT_EQ(WEXITSTATUS(outcome.waitStatus), 0) << outcome.output;
  EXPECT_EQ(outcome.output, "3 lines reached the host\n");
}

// Servers still running when the library is unloaded are stopped and
// joined first, so no thread of theirs runs on into the unmapped library.
TEST(HostUnload, ServersStillRunningEndBeforeTheLibraryGoes) {
  const Outcome outcome = run({sibling("server_unload_host"), HSDIG_LIBRARY_PATH});
  ASSERT_FALSE(WIFSIGNALED(outcome.waitStatus))
      << "the host died of signal " << WTERMSIG(outcome.waitStatus) << " ("
      << ::strsignal(WTERMSIG(outcome.waitStatus)) << ")\n"
      << outcome.output;
  EXPECT_EQ(outcome.output, "served and unloaded\n");
}

}  // namespace
