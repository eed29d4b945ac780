// hsdig-host's command line.
#pragma once

#include <string>
#include <vector>

namespace hsdig::host {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline constexpr const char* kDefaultModel = "HSD-4";

// What the host serves: the resource name, which names both the driver
// session and the pipe clients open, and the driver's option string.
struct Options {
  std::string resource;
  std::string optionString;
  // Set when the session manager started the host: its session socket and
  // start lock (see SessionListener.h). Empty for a host a person runs.
  std::string sessionSocket;
  std::string startLock;
};

// The option string that opens the simulated digitizer as `model`.
std::string simulatedModel(const std::string& model);

// The outcome of reading the command line: the options when the host is to
// run; otherwise the exit status and what goes to standard output (help) or
// to standard error (a usage problem and the usage line).
struct Arguments {
  bool run = false;
  Options options;
  int exitStatus = kExitOk;
  std::string out;
  std::string err;
};

// Reads `args` (without the program name).
Arguments readArguments(const std::vector<std::string>& args);

}  // namespace hsdig::host
