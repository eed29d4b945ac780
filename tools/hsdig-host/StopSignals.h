// The signals that end hsdig-host: SIGINT and SIGTERM, taken synchronously.
#pragma once

#include <signal.h>

namespace hsdig::host {

// Blocks SIGINT and SIGTERM in the calling thread for the rest of the
// process. Made before any other thread starts, so every thread the driver
// or the library starts inherits the block, a stop request is never
// delivered to one of them, and it never interrupts a library call: it
// waits until `wait` takes it. The library's own signal handling is left as
// it is; nothing here installs a handler.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Waits for SIGINT or SIGTERM (one already pending counts) and returns it.
  int wait() const;

 private:
  sigset_t set_;
};

}  // namespace hsdig::host
