// The session table's memory: a contents segment whose size only grows,
// named by that size, and a 4-byte size segment that tells every process
// which contents segment is current. Guarded by the table mutex.
//
// Protocol:
// - The size segment holds the current contents size, unsigned 32 bits,
//   written only under the mutex.
// - lock() takes the mutex, then maps the contents segment of the stored size
//   when it differs from the mapped one (another process grew it). A stored
//   size that no growth could have produced (below 4096, neither a power of
//   two nor 0xFFFFFFFF) is a corrupt word: it is reported and replaced by the
//   size this process maps, so one bad write cannot send every process off to
//   map gigabytes.
// - resize() maps the larger segment, zeroes it, copies the old contents,
//   and stores the new size last: a process killed before that store leaves
//   the old segment current and intact.
// - The first user of the size segment starts a fresh, zeroed 4096-byte
//   contents segment: nobody is left who could own an entry of the old one.
#pragma once

#include <string>

#include "session/MutexCrossProcess.h"
#include "session/SharedMemoryInterface.h"
#include "session/SharedSegment.h"

namespace hsdig::sessiontable {

inline constexpr uint64_t kInitialContentsSize = 4096;
inline constexpr uint64_t kMaxContentsSize = 0xFFFFFFFFu;

// The size a contents segment must have to hold `requested` bytes: 4096 up
// to 4096, else the next power of two, capped at 0xFFFFFFFF.
uint64_t grownContentsSize(uint64_t requested);

// Whether `size` is one that growth produces (4096 and up, a power of two or
// 0xFFFFFFFF); any other stored size is a corrupt word.
bool isGrownContentsSize(uint64_t size);

class GrowableSharedMemory : public SharedMemoryInterface {
 public:
  // Segments base + "GrowableSharedMemorySize" and base +
  // "GrowableSharedMemoryContents" + size; mutex base + "Mutex".
  GrowableSharedMemory(const SharedObjectPlace& place, const std::string& baseName, Status& status);
  GrowableSharedMemory(const GrowableSharedMemory&) = delete;
  GrowableSharedMemory& operator=(const GrowableSharedMemory&) = delete;

  void lock(Status& status) override;
  void unlock() override { mutex_.unlock(); }
  bool isLocked() const override { return mutex_.isLocked(); }
  unsigned char* data() override { return contents_.data(); }
  uint64_t size() const override { return contents_.size(); }
  // Above 0xFFFFFFFF: 0xBFFA0056.
  void resize(uint64_t requested, Status& status) override;

  MutexCrossProcess& mutex() noexcept { return mutex_; }

  // Leaves every level of the lock this thread holds (for a close function
  // that another thread runs) and takes them back, seeing any growth made
  // meanwhile.
  int releaseFully() { return mutex_.releaseFully(); }
  void reacquire(int depth, Status& status);

 private:
  // With the mutex held: maps the current contents segment; on failure the
  // mutex is given up again.
  void followGrowth(Status& status);
  std::string contentsName(uint64_t size) const;
  uint32_t storedSize() const;
  void storeSize(uint32_t size);

  SharedObjectPlace place_;
  std::string baseName_;
  MutexCrossProcess mutex_;
  SharedSegment sizeSegment_;
  SharedSegment contents_;  // guarded by mutex_
};

}  // namespace hsdig::sessiontable
