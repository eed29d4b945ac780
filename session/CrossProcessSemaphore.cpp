/*
 * Wraps a platform::NamedSemaphore under a name built by the SharedObjectPlace and turns its errno
 * results into Status failures. Each operation does nothing once the status holds an error.
 */
#include "session/CrossProcessSemaphore.h"

#include <cerrno>

#include "errors/StatusCodes.h"
#include "platform/Diagnostic.h"

namespace hsdig::sessiontable {

CrossProcessSemaphore::CrossProcessSemaphore(const SharedObjectPlace& place,
                                             const std::string& name, bool create, Status& status)
    : name_(place.semaphoreName(name)) {
  if (status.isError()) return;
  const int error = semaphore_.open(name_, create);
  // With create false, a missing semaphore (ENOENT) is no failure: exists() is then false.
  if (error == 0 || (!create && error == ENOENT)) return;
  platform::reportErrno(("cannot open semaphore " + name_ + ": ").c_str(), error);
  status.set(status::kOutOfResources);
}

bool CrossProcessSemaphore::wait(long timeoutMs, Status& status) {
  if (status.isError()) return false;
  // A negative time-out becomes 0, a single poll. ETIMEDOUT answers false without an error.
  const int error = semaphore_.wait(timeoutMs < 0 ? 0 : timeoutMs);
  if (error == 0) return true;
  if (error != ETIMEDOUT) setSystemCallFailure(status, "sem_clockwait", error, name_);
  return false;
}

void CrossProcessSemaphore::waitForever(Status& status) {
  if (status.isError()) return;
  // Any error here, including an interrupted wait, sets the status.
  const int error = semaphore_.wait(-1);
  if (error != 0) setSystemCallFailure(status, "sem_wait", error, name_);
}

void CrossProcessSemaphore::release(Status& status) {
  if (status.isError()) return;
  const int error = semaphore_.post();
  if (error != 0) setSystemCallFailure(status, "sem_post", error, name_);
}

void CrossProcessSemaphore::removeName() const {
  platform::NamedSemaphore::unlink(name_);
}

}  // namespace hsdig::sessiontable
