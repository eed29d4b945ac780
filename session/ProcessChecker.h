// Whether the process that owns a table entry still lives.
//
// The decision rule: a process is gone only when the kernel shows it ended
// (a zombie or a dead task) or has no such process; a different start time
// under the same pid is a later process, so the old owner is gone too. A
// process whose state cannot be read (for example /proc mounted with
// hidepid) counts as alive: dropping the entry of a live owner would hand
// its instrument to someone else, keeping a dead one's only costs a refusal.
#pragma once

#include "errors/Status.h"
#include "session/SessionTableTypes.h"

namespace hsdig::sessiontable {

class ProcessChecker {
 public:
  virtual ~ProcessChecker() = default;
  virtual bool isAlive(const ProcessIdentity& identity, Status& status) const;
  virtual int64_t currentProcessId() const;
  // This process's identity; when its start time cannot be read, -52003
  // with the usage "Windows generated an error", the error code and message,
  // and the zero identity.
  virtual ProcessIdentity currentIdentity(Status& status) const;
};

// Start time in clock ticks to the identity's 100-ns units.
uint64_t creationTimeFromTicks(uint64_t ticks);

}  // namespace hsdig::sessiontable
