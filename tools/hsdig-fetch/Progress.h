// The progress line on standard error for the waits and fetches of a run
// that take more than a second. On a terminal the line is rewritten in
// place (carriage return); elsewhere (a log, a pipe) a plain line is
// written at most once a second. A run that finishes within a second
// shows nothing.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace hsdig::fetch {

class Progress {
 public:
  // `terminal`: whether `out` is a terminal.
  Progress(std::FILE* out, bool terminal);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Shows `line` once the run is older than a second (and, off a
  // terminal, a second after the last line shown).
  void show(const std::string& line);
  // Ends a stage: when a line of it was shown, `last` (if any) is shown
  // too, so that the final state is seen; a line rewritten in place is
  // ended, so that what follows starts on a line of its own.
  void finish(const std::string& last = "");

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_;
  bool terminal_;
  Clock::time_point start_;
  Clock::time_point lastShown_{};
  bool shown_ = false;
  std::size_t lastLength_ = 0;
};

}  // namespace hsdig::fetch
