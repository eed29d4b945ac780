// A lockable region of memory shared by every process of the machine.
//
// data() and size() are valid only while the lock is held: another process
// may grow the region, and the holder of the lock sees the new size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "session/LockableInterface.h"

namespace hsdig::sessiontable {

class SharedMemoryInterface : public LockableInterface {
 public:
  virtual unsigned char* data() = 0;
  virtual uint64_t size() const = 0;
  // Makes the region at least `requested` bytes long; never shrinks it.
  virtual void resize(uint64_t requested, Status& status) = 0;
};

}  // namespace hsdig::sessiontable
