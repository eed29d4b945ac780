// Timing helpers the benchmarks share.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace hsdig::bench {

// Seconds per call of `call`: the median over `rounds` timed batches of
// `perRound` calls, so that one disturbed batch does not move the figure.
template <class Call>
double medianSeconds(int rounds, int perRound, Call call) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < perRound; ++i) call();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / perRound);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace hsdig::bench
