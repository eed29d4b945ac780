#include "server/ProcessLiveness.h"

#include <cerrno>

#include "platform/ProcessStat.h"

namespace hsdig::server {

namespace {

enum class Entry { Read, Missing, Unreadable };

// The state letter and the start time of /proc/<pid>/stat. What cannot be
// told (an entry that does not parse, an unreadable one) is Unreadable.
Entry readStat(uint32_t pid, char& state, uint64_t& startTime) {
  if (pid == 0) return Entry::Unreadable;
  const platform::ProcessStat stat = platform::readProcessStat(pid);
  switch (stat.found) {
    case platform::ProcessStat::Found::present:
      state = stat.state;
      startTime = stat.startTicks;
      return Entry::Read;
    case platform::ProcessStat::Found::absent:
      return stat.error == EINVAL ? Entry::Unreadable : Entry::Missing;
    case platform::ProcessStat::Found::inaccessible:
      break;
  }
  return Entry::Unreadable;
}

}  // namespace

uint64_t processStartTime(uint32_t pid) {
  char state = 0;
  uint64_t startTime = 0;
  return readStat(pid, state, startTime) == Entry::Read ? startTime : 0;
}

bool isProcessGone(uint32_t pid, uint64_t startTime) {
  char state = 0;
  uint64_t actualStart = 0;
  switch (readStat(pid, state, actualStart)) {
    case Entry::Missing:
      return true;
    case Entry::Unreadable:
      return false;
    case Entry::Read:
      break;
  }
  if (state == 'Z' || state == 'X') return true;
  return startTime != 0 && actualStart != startTime;
}

}  // namespace hsdig::server
