/*
 * Builds the recursive cross-process mutex from an in-process std::mutex plus an exclusive
 * whole-file lock on the lock file; lock takes them in that order and the last unlock gives them
 * back in reverse. owner_ and count_ record which thread holds it and how deep, and releaseFully
 * with reacquire lets a thread drop every level and later restore the same depth.
 */
#include "session/MutexCrossProcess.h"

#include <cerrno>
#include <cstring>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "platform/Diagnostic.h"
#include "platform/FileLock.h"
#include "platform/SharedFolder.h"

namespace hsdig::sessiontable {

MutexCrossProcess::MutexCrossProcess(const SharedObjectPlace& place, const std::string& name,
                                     Status& status)
    : path_(place.lockPath(name)) {
  // Nothing is created when an earlier step already failed, but path_ is still set so path() can
  // name the file.
  if (status.isError()) return;
  place.makeFolders(status);
  if (status.isError()) return;
  file_.reset(platform::openSharedFile(path_));
  if (!file_) {
    const int error = errno;
    platform::reportErrno(("cannot open lock file " + path_ + ": ").c_str(), error);
    // The details are added only when set answers true for this status.
    if (status.set(status::kBadFileHandle)) {
      description::addElaboration(status, "kSidlInvalidFileHandle");
      description::addUsage(status, "errno", static_cast<int32_t>(error));
      description::addUsage(status, "path", path_);
    }
  }
}

MutexCrossProcess::~MutexCrossProcess() {
  // A mutex destroyed while held gives its file lock back with the file.
  if (heldByCaller()) {
    count_.store(0, std::memory_order_release);
    owner_.store(std::thread::id(), std::memory_order_release);
    inProcess_.unlock();
  }
}

bool MutexCrossProcess::heldByCaller() const noexcept {
  return owner_.load(std::memory_order_acquire) == std::this_thread::get_id() &&
         count_.load(std::memory_order_acquire) != 0;
}

void MutexCrossProcess::lock(Status& status) {
  if (status.isError()) return;
  if (!file_) {
    status.set(status::kBadFileHandle);
    return;
  }
  if (!heldByCaller()) {
    // Open-file-description locks belong to the shared descriptor, so two threads of this process
    // would both get the file lock; the in-process mutex is what keeps them apart.
    inProcess_.lock();
    const int error = platform::lockWholeFile(file_.get(), platform::FileLockKind::exclusive,
                                              /*wait=*/true);
    if (error != 0) {
      // Freeing the in-process mutex on failure keeps other threads from waiting on a mutex no one
      // holds.
      inProcess_.unlock();
      setSystemCallFailure(status, "fcntl(F_OFD_SETLKW)", error, path_);
      return;
    }
    owner_.store(std::this_thread::get_id(), std::memory_order_release);
  }
  // First and nested locks both count: two lock calls give 2, and only the second unlock frees the
  // file.
  count_.fetch_add(1, std::memory_order_acq_rel);
}

void MutexCrossProcess::unlock() {
  if (!heldByCaller()) return;
  if (count_.load(std::memory_order_acquire) > 1) {
    count_.fetch_sub(1, std::memory_order_acq_rel);
    return;
  }
  // Owner and count are cleared before the in-process mutex is freed, so the next thread to take
  // it finds count 0.
  count_.store(0, std::memory_order_release);
  owner_.store(std::thread::id(), std::memory_order_release);
  // An unlock error is only reported; the in-process mutex is freed regardless.
  const int error = platform::unlockWholeFile(file_.get());
  if (error != 0) platform::reportErrno(("cannot unlock " + path_ + ": ").c_str(), error);
  inProcess_.unlock();
}

int MutexCrossProcess::releaseFully() {
  if (!heldByCaller()) return 0;
  const int depth = count_.load(std::memory_order_acquire);
  // Forcing the count to 1 sends unlock down its full-release path; a thread three levels deep
  // gets 3 back.
  count_.store(1, std::memory_order_release);
  unlock();
  return depth;
}

void MutexCrossProcess::reacquire(int depth, Status& status) {
  if (depth <= 0) return;
  // Taken back even when the caller's status already holds an error: the
  // caller unlocks as many levels as it took.
  Status local;
  lock(local);
  if (local.isError()) {
    if (!status.isError()) status.assign(local);
    return;
  }
  // lock leaves the count at 1, so adding depth - 1 restores the saved depth, 3 for a depth of 3.
  count_.fetch_add(depth - 1, std::memory_order_acq_rel);
}

}  // namespace hsdig::sessiontable
