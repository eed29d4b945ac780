// hsdig-host: shares a session of the simulated digitizer with remote
// clients until SIGINT or SIGTERM.
#include <cstdio>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Host.h"
#include "StopSignals.h"

int main(int argc, char** argv) {
  // First of all, before the driver or the library can start a thread.
  const hsdig::host::StopSignals stop;
  const hsdig::host::Arguments arguments =
      hsdig::host::readArguments(std::vector<std::string>(argv + 1, argv + argc));
  std::fputs(arguments.out.c_str(), stdout);
  std::fputs(arguments.err.c_str(), stderr);
  if (!arguments.run) return arguments.exitStatus;
  return hsdig::host::serve(arguments.options, stop, stdout, stderr);
}
