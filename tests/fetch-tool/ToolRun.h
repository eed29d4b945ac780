// Runs hsdig-fetch as a user runs it, in a process of its own, and keeps
// what it printed and its exit status; and a fresh temporary folder for its
// files, removed with them at the end.
#pragma once

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace hsdig::test {

// The run's own temporary folder, removed with its files at the end.
struct FetchFolder : TempFolder {
  FetchFolder() : TempFolder("hsdig-fetch") {}
};

inline std::string readFile(const std::string& path) { return contentOf(path); }

// Runs the tool (HSDIG_FETCH_PROGRAM) with `args`; standard output and
// error go to files in `folder` and are read back after it ends.
inline ProgramRun runFetch(const std::vector<std::string>& args, const FetchFolder& folder) {
  std::vector<std::string> command{HSDIG_FETCH_PROGRAM};
  command.insert(command.end(), args.begin(), args.end());
  return runProgram(command, folder);
}

}  // namespace hsdig::test
