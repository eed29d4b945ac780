// Runs hsdig-fetch as a user runs it, in a process of its own, and keeps
// what it printed and its exit status; and a fresh temporary folder for its
// files, removed with them at the end.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/SpawnProgram.h"

namespace hsdig::test {

struct ToolRun {
  int exitStatus = -1;  // -1: did not exit normally
  std::string out, err;
};

class FetchFolder {
 public:
  FetchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hsdig-fetch-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~FetchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FetchFolder(const FetchFolder&) = delete;
  FetchFolder& operator=(const FetchFolder&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The names in the folder, sorted: what a run left behind.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the tool (HSDIG_FETCH_PROGRAM) with `args`; standard output and
// error go to files in `folder` and are read back after it ends.
inline ToolRun runFetch(const std::vector<std::string>& args, const FetchFolder& folder) {
  ToolRun run;
  const std::string outPath = folder.file("stdout.txt"), errPath = folder.file("stderr.txt");
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<std::string> command{HSDIG_FETCH_PROGRAM};
  command.insert(command.end(), args.begin(), args.end());
  const pid_t pid = spawnProgram(command, out, err);
  ::close(out);
  ::close(err);
  if (pid > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  }
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}

}  // namespace hsdig::test
