#include "platform/ProcessStat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Retry.h"
#include "platform/UniqueFd.h"

namespace hsdig::platform {

namespace {

// The stat line is "pid (comm) state ppid ... starttime ..."; comm may hold
// spaces and parentheses, so fields are counted after the last ')'.
bool parseStat(const char* text, ProcessStat& out) {
  const char* close = std::strrchr(text, ')');
  if (close == nullptr || close[1] != ' ' || close[2] == '\0') return false;
  out.state = close[2];
  // Field 3 is the state; the start time is field 22, 19 fields later.
  const char* p = close + 3;
  for (int field = 4; field <= 22; ++field) {
    while (*p == ' ') ++p;
    if (*p == '\0') return false;
    if (field == 22) {
      char* end = nullptr;
      errno = 0;
      const unsigned long long value = std::strtoull(p, &end, 10);
      if (end == p || errno != 0) return false;
      out.startTicks = value;
      return true;
    }
    while (*p != ' ' && *p != '\0') ++p;
  }
  return false;
}

}  // namespace

ProcessStat readProcessStat(int64_t pid) noexcept {
  ProcessStat result;
  if (pid <= 0 || pid > INT_MAX) {
    result.error = EINVAL;
    return result;
  }
  char path[40];
  std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
  UniqueFd fd(retryOnEintr([&] { return ::open(path, O_RDONLY | O_CLOEXEC); }));
  if (!fd) {
    result.error = errno;
    result.found = (errno == ENOENT || errno == ESRCH) ? ProcessStat::Found::absent
                                                       : ProcessStat::Found::inaccessible;
    return result;
  }
  char buffer[1024];
  const ssize_t got = retryOnEintr([&] { return ::read(fd.get(), buffer, sizeof buffer - 1); });
  if (got < 0) {
    // A process that ends between open and read answers ESRCH.
    result.error = errno;
    result.found = errno == ESRCH ? ProcessStat::Found::absent : ProcessStat::Found::inaccessible;
    return result;
  }
  if (got == 0) {
    // An empty entry: the process ended while it was read.
    result.error = ESRCH;
    return result;
  }
  buffer[got] = '\0';
  if (!parseStat(buffer, result)) {
    result.error = EINVAL;
    return result;
  }
  result.found = ProcessStat::Found::present;
  return result;
}

uint64_t currentProcessStartTicks() noexcept {
  const ProcessStat stat = readProcessStat(::getpid());
  if (stat.found != ProcessStat::Found::present) {
    errno = stat.error != 0 ? stat.error : EIO;
    return 0;
  }
  return stat.startTicks;
}

uint64_t clockTicksPerSecond() noexcept {
  const long ticks = ::sysconf(_SC_CLK_TCK);
  return ticks > 0 ? static_cast<uint64_t>(ticks) : 100;
}

}  // namespace hsdig::platform
