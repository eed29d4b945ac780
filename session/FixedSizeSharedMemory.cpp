/*
 * Maps a fixed-size shared segment under its own cross-process mutex. It zeroes the segment on
 * first open and refuses any growth.
 */
#include "session/FixedSizeSharedMemory.h"

#include <unistd.h>

#include <cstring>

#include "errors/StatusCodes.h"

namespace hsdig::sessiontable {

FixedSizeSharedMemory::FixedSizeSharedMemory(const SharedObjectPlace& place,
                                             const std::string& name, uint64_t size, Status& status)
    : place_(place), name_(name), mutex_(place, name + "Mutex", status) {
  if (status.isError()) return;
  mutex_.lock(status);
  if (status.isError()) return;
  // The segment is zeroed only when open returns true. The mutex is taken first, so another
  // process cannot use the segment while it is being cleared.
  if (segment_.open(place_, name_ + "SharedMemory", size, status)) {
    std::memset(segment_.data(), 0, segment_.size());
  }
  mutex_.unlock();
}

void FixedSizeSharedMemory::resize(uint64_t requested, Status& status) {
  // A request at or below the current size succeeds with no change.
  if (status.isError() || requested <= segment_.size()) return;
  status.set(status::kOutOfResources);
}

void FixedSizeSharedMemory::removeFiles() const {
  ::unlink(place_.segmentPath(name_ + "SharedMemory").c_str());
  ::unlink(place_.lockPath(name_ + "Mutex").c_str());
}

}  // namespace hsdig::sessiontable
