// The demo job as an application does it: a remote session on a device of
// the system configuration, served by a host process; two signals, one
// acquisition, measurements, a plot, and the error text of a refused call.
#pragma once

#include <cstdio>
#include <string>

namespace hsdig::demo {

struct Options {
  std::string resource = "Dev1";
  std::string model = "HSD-4";
  int holdSeconds = 0;  // how long the session stays open after the job
  bool join = false;    // share the host of a session another process holds
  double frequencyHz = 1.0e6;
  int width = 72;   // plot columns
  int height = 15;  // plot rows
};

// Runs the job, writing to `out`; returns the process exit status (0, or 1
// when the library or the digitizer refused something the job needs). A
// session that another client controls only reads.
int run(const Options& options, std::FILE* out);

}  // namespace hsdig::demo
