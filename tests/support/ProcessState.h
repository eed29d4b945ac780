// Whether a process of a test has ended, for processes that are not the
// test's children (hosts the session manager starts are reparented away, and
// whoever inherits them may reap them late).
#pragma once

#include <chrono>
#include <thread>

#include "platform/ProcessStat.h"

namespace hsdig::test {

// Gone: no such process, or only its zombie left.
inline bool processGone(long pid) {
  const platform::ProcessStat stat = platform::readProcessStat(pid);
  if (stat.found == platform::ProcessStat::Found::inaccessible) return false;
  return stat.found == platform::ProcessStat::Found::absent || stat.state == 'Z' ||
         stat.state == 'X';
}

// Waits, without a limit of its own (the test's time-out is the limit).
inline void waitUntilGone(long pid) {
  while (!processGone(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace hsdig::test
