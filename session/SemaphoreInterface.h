// A counting semaphore shared across processes.
#pragma once

#include "errors/Status.h"

namespace hsdig::sessiontable {

class SemaphoreInterface {
 public:
  virtual ~SemaphoreInterface() = default;
  // Takes one count within `timeoutMs`; answers whether it did. A time-out is
  // not an error.
  virtual bool wait(long timeoutMs, Status& status) = 0;
  virtual void waitForever(Status& status) = 0;
  virtual void release(Status& status) = 0;
};

}  // namespace hsdig::sessiontable
