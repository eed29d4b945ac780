#include "server/ProcessLiveness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Retry.h"

namespace hsdig::server {

namespace {

enum class Entry { Read, Missing, Unreadable };

// The state letter and the start time of /proc/<pid>/stat.
Entry readStat(uint32_t pid, char& state, uint64_t& startTime) {
  if (pid == 0) return Entry::Unreadable;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = platform::retryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return errno == ENOENT || errno == ESRCH ? Entry::Missing : Entry::Unreadable;
  char buffer[1024];
  const ssize_t length = platform::retryOnEintr([&] { return ::read(fd, buffer, sizeof buffer - 1); });
  const int readError = errno;
  ::close(fd);
  if (length <= 0) return length == 0 || readError == ESRCH ? Entry::Missing : Entry::Unreadable;
  buffer[length] = '\0';
  // "pid (comm) state ppid ...": comm may hold spaces and parentheses, so
  // the fields are counted from the last ')'.
  const char* close = std::strrchr(buffer, ')');
  if (close == nullptr || close[1] != ' ' || close[2] == '\0') return Entry::Unreadable;
  state = close[2];
  // Field 22 is the start time; the state is field 3.
  const char* field = close + 2;
  for (int index = 3; index < 22; ++index) {
    field = std::strchr(field, ' ');
    if (field == nullptr) return Entry::Unreadable;
    ++field;
  }
  startTime = std::strtoull(field, nullptr, 10);
  return Entry::Read;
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
