// A shared segment of fixed size with a mutex of its own: segment name +
// "SharedMemory", mutex name + "Mutex". Zeroed by its first user.
#pragma once

#include <string>

#include "session/MutexCrossProcess.h"
#include "session/SharedMemoryInterface.h"
#include "session/SharedSegment.h"

namespace hsdig::sessiontable {

class FixedSizeSharedMemory : public SharedMemoryInterface {
 public:
  FixedSizeSharedMemory(const SharedObjectPlace& place, const std::string& name, uint64_t size,
                        Status& status);
  FixedSizeSharedMemory(const FixedSizeSharedMemory&) = delete;
  FixedSizeSharedMemory& operator=(const FixedSizeSharedMemory&) = delete;

  void lock(Status& status) override { mutex_.lock(status); }
  void unlock() override { mutex_.unlock(); }
  bool isLocked() const override { return mutex_.isLocked(); }
  unsigned char* data() override { return segment_.data(); }
  uint64_t size() const override { return segment_.size(); }
  // The size is fixed: a request beyond it fails with 0xBFFA0056.
  void resize(uint64_t requested, Status& status) override;

  // Removes the backing files; the segment stays mapped here.
  void removeFiles() const;

 private:
  SharedObjectPlace place_;
  std::string name_;
  MutexCrossProcess mutex_;
  SharedSegment segment_;
};

}  // namespace hsdig::sessiontable
