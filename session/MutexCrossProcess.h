// A recursive mutex shared by every process of the machine: an exclusive
// open-file-description lock on the file lock/<name>, taken by one thread of
// this process at a time behind an in-process mutex.
//
// A process that dies while holding it loses its lock file's descriptor and
// with it the lock: the kernel releases it, so a crash never leaves the mutex
// held. Any thread may call any operation; unlock() by a thread that does not
// hold the mutex does nothing. The recursion count is atomic, so isLocked()
// may be asked from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/UniqueFd.h"
#include "session/LockableInterface.h"
#include "session/SharedObjectPlace.h"

namespace hsdig::sessiontable {

class MutexCrossProcess : public LockableInterface {
 public:
  // Opens (creating) the lock file; a failure sets -52006 with the usage
  // "kSidlInvalidFileHandle", the errno and the path.
  MutexCrossProcess(const SharedObjectPlace& place, const std::string& name, Status& status);
  ~MutexCrossProcess() override;
  MutexCrossProcess(const MutexCrossProcess&) = delete;
  MutexCrossProcess& operator=(const MutexCrossProcess&) = delete;

  void lock(Status& status) override;
  void unlock() override;
  bool isLocked() const override { return count_.load(std::memory_order_acquire) != 0; }

  // Leaves every level this thread holds, so that a close function run by
  // another thread of this process can take the mutex; answers the depth to
  // give back to reacquire(). 0 when this thread does not hold it.
  int releaseFully();
  void reacquire(int depth, Status& status);

  const std::string& path() const noexcept { return path_; }

  // True when the calling thread holds the mutex.
  bool heldByCaller() const noexcept;

 private:
  std::string path_;
  platform::UniqueFd file_;  // immutable after construction
  std::mutex inProcess_;     // held by the owning thread between lock and unlock
  std::atomic<std::thread::id> owner_{};
  std::atomic<int> count_{0};
};

}  // namespace hsdig::sessiontable
