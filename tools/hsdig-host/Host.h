// The host's one job: open a session of the simulated digitizer, serve it
// under a resource name until asked to stop, then stop serving and close it.
#pragma once

#include <cstdio>

#include "Arguments.h"
#include "StopSignals.h"

namespace hsdig::host {

// Opens the session, serves it, and announces on `out`, flushed at once,
// "hsdig-host: serving RESOURCE on PIPE-PATH, pid PID" when clients can
// connect. Serves until `stop` takes SIGINT or SIGTERM, then frees the
// server (its socket file goes with it) and closes the session. A failure
// goes to `err` with its status in hexadecimal and the library's text for
// it; nothing is left open or served after one. Returns the exit status.
int serve(const Options& options, const StopSignals& stop, std::FILE* out, std::FILE* err);

}  // namespace hsdig::host
