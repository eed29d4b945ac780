// Whether a process of a test has ended, for processes that are not the
// test's children (hosts the session manager starts are reparented away, and
// whoever inherits them may reap them late).
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace hsdig::test {

// Gone: no such process, or only its zombie left.
inline bool processGone(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Waits, without a limit of its own (the test's time-out is the limit).
inline void waitUntilGone(long pid) {
  while (!processGone(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace hsdig::test
