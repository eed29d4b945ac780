/*
 * Decides from a process's kernel stat record whether a table entry's owner still runs, and builds
 * this process's identity from its pid and its start time in 100-ns units.
 */
#include "session/ProcessChecker.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "platform/ProcessStat.h"

namespace hsdig::sessiontable {

uint64_t creationTimeFromTicks(uint64_t ticks) {
  // With 100 ticks per second each tick is 100000 units, so a start at tick 250 becomes 25000000.
  return ticks * (10000000u / platform::clockTicksPerSecond());
}

bool ProcessChecker::isAlive(const ProcessIdentity& identity, Status&) const {
  const platform::ProcessStat stat = platform::readProcessStat(identity.processId);
  switch (stat.found) {
    case platform::ProcessStat::Found::absent:
      return false;
    case platform::ProcessStat::Found::inaccessible:
      return true;
    case platform::ProcessStat::Found::present:
      break;
  }
  // States Z, X and x mean the process has ended although its pid still has an entry.
  if (stat.state == 'Z' || stat.state == 'X' || stat.state == 'x') return false;
  // The same pid with another start time is a later process reusing the pid, so the recorded owner
  // counts as gone.
  return creationTimeFromTicks(stat.startTicks) == identity.creationTime;
}

int64_t ProcessChecker::currentProcessId() const {
  return ::getpid();
}

ProcessIdentity ProcessChecker::currentIdentity(Status& status) const {
  const uint64_t ticks = platform::currentProcessStartTicks();
  if (ticks == 0) {
    const int error = errno;
    if (status.set(status::kInternalError)) {
      description::addElaboration(status, "Windows generated an error");
      description::addUsage(status, "Windows Error Code:", static_cast<int32_t>(error));
      description::addUsage(status, "Windows Error Message:", std::strerror(error));
    }
    return {};
  }
  return ProcessIdentity{currentProcessId(), creationTimeFromTicks(ticks)};
}

}  // namespace hsdig::sessiontable
