// Something that one thread at a time may hold, across processes.
#pragma once

#include "errors/Status.h"

namespace hsdig::sessiontable {

class LockableInterface {
 public:
  virtual ~LockableInterface() = default;
  // Waits until this thread holds the lock (recursively); does nothing when
  // `status` already holds an error.
  virtual void lock(Status& status) = 0;
  virtual void unlock() = 0;
  virtual bool isLocked() const = 0;
};

}  // namespace hsdig::sessiontable
