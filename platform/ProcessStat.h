// What the kernel says about a process, from /proc/<pid>/stat.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace hsdig::platform {

struct ProcessStat {
  enum class Found { present, absent, inaccessible };
  Found found = Found::absent;
  // The one-letter state ('R', 'S', 'Z', 'X', ...) when present.
  char state = 0;
  // Start time in clock ticks after boot when present: with the pid it names
  // one process, since a reused pid gets a later start time.
  uint64_t startTicks = 0;
  // The errno that made the process absent or inaccessible.
  int error = 0;
};

// Reads the state and start time of `pid`. A missing or empty entry counts
// as absent (error ENOENT or ESRCH); a pid that is not positive and an entry
// that cannot be parsed count as absent too, with error EINVAL; any other
// failure to read counts as inaccessible.
ProcessStat readProcessStat(int64_t pid) noexcept;

// The start time of this process in clock ticks after boot, or 0 with errno
// set when it cannot be read.
uint64_t currentProcessStartTicks() noexcept;

// Clock ticks per second of the start times above.
uint64_t clockTicksPerSecond() noexcept;

}  // namespace hsdig::platform
