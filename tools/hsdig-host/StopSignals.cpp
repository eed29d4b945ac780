#include "StopSignals.h"

#include <pthread.h>

namespace hsdig::host {

StopSignals::StopSignals() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGINT);
  sigaddset(&set_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

int StopSignals::wait() const {
  // sigwait fails only for a set it cannot wait on, which this one is not.
  int signal = 0;
  sigwait(&set_, &signal);
  return signal;
}

}  // namespace hsdig::host
