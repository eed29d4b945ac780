// hsdig-host's command line.
#pragma once

#include <string>
#include <vector>

#include "tools/common/CommandLine.h"

namespace hsdig::host {

using tools::kExitFailure;
using tools::kExitOk;
using tools::kExitUsage;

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

using Arguments = tools::CommandLine<Options>;

// Reads `args` (without the program name).
Arguments readArguments(const std::vector<std::string>& args);

}  // namespace hsdig::host
