// A semaphore that every process of the machine opens by name: initial
// count 0, maximum 0x7fffffff (the POSIX maximum on Linux).
#pragma once

#include <string>

#include "platform/NamedSemaphore.h"
#include "session/SemaphoreInterface.h"
#include "session/SharedObjectPlace.h"

namespace hsdig::sessiontable {

class CrossProcessSemaphore : public SemaphoreInterface {
 public:
  // With `create` false only an existing semaphore is opened; a missing one
  // leaves exists() false and `status` untouched. Other failures: 0xBFFA0056.
  CrossProcessSemaphore(const SharedObjectPlace& place, const std::string& name, bool create,
                        Status& status);

  bool exists() const noexcept { return semaphore_.valid(); }
  bool wait(long timeoutMs, Status& status) override;
  void waitForever(Status& status) override;
  void release(Status& status) override;
  // Removes the name; openers that have it keep it.
  void removeName() const;

 private:
  std::string name_;
  platform::NamedSemaphore semaphore_;
};

}  // namespace hsdig::sessiontable
