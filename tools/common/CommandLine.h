// What reading a tool's command line gives, the same for every tool.
#pragma once

#include <string>
#include <string_view>

namespace hsdig::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The outcome of reading the command line: the options when the tool is to
// run; otherwise the exit status and what goes to standard output (help) or
// to standard error (the problem, naming the argument, and the usage line).
template <class Options>
struct CommandLine {
  bool run = false;
  Options options;
  int exitStatus = kExitOk;
  std::string out;
  std::string err;
};

// Bad usage: "<tool>: <problem>" and the usage lines for standard error,
// exit status 2.
template <class Options>
CommandLine<Options> usageError(std::string_view tool, const std::string& problem,
                                std::string_view usage) {
  CommandLine<Options> line;
  line.exitStatus = kExitUsage;
  line.err = std::string(tool) + ": " + problem + "\n" + std::string(usage);
  return line;
}

}  // namespace hsdig::tools
