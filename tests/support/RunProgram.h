// Runs a program of the tests to its end, as a shell runs it in the
// foreground, and keeps what it printed and how it ended.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/SpawnProgram.h"
#include "support/TempFolder.h"

namespace hsdig::test {

struct ProgramRun {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
  std::string out;
  std::string err;
  // The exit status, or 128 + the signal, as a shell reports it.
  int exitCode() const { return exited ? status : 128 + status; }
};

inline std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `command` (the program's path first). Its standard output and error
// go to files in `folder`, which are read back and removed when it ends, so
// the folder holds afterwards only what the program left there.
inline ProgramRun runProgram(const std::vector<std::string>& command, const TempFolder& folder) {
  const auto outFile = folder.path() / "stdout.txt", errFile = folder.path() / "stderr.txt";
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = spawnProgram(command, out, err);
  ::close(out);
  ::close(err);
  ProgramRun run;
  if (pid > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        ADD_FAILURE() << "cannot wait for " << command.front();
        break;
      }
    }
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  }
  run.out = contentOf(outFile);
  run.err = contentOf(errFile);
  std::error_code ignored;
  std::filesystem::remove(outFile, ignored);
  std::filesystem::remove(errFile, ignored);
  return run;
}

}  // namespace hsdig::test
