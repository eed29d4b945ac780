/*
 * Implements the pairing objects and the two sides that use them: the owner's one-shot waiting
 * thread, and a signaller that requests a close or cancels. Each read or write of the state word
 * happens under the word's own mutex, with std::atomic_ref loads and stores on top. The semaphore
 * wakes the thread, which answers once on the reciprocal semaphore. A signaller waits up to
 * kTimeoutMs for that answer, and only after its post.
 */
#include "session/CrossProcessAutoClose.h"

#include <unistd.h>

#include <atomic>

#include "errors/StatusCodes.h"

#include "platform/NamedSemaphore.h"

namespace hsdig::sessiontable {

namespace {

// The manager's sweep parses these names back by prefix and removeNames rebuilds them, so all
// three must stay in step with AutoCloseManager's stem.
std::string stateName(const std::string& base, const OwnerKey& key) {
  return base + "CrossProcessAutoCloseThreadSharedMemory" + ownerSuffix(key);
}
std::string semaphoreName(const std::string& base, const OwnerKey& key) {
  return base + "CrossProcessAutoCloseThreadSemaphore" + ownerSuffix(key);
}
std::string reciprocalName(const std::string& base, const OwnerKey& key) {
  return base + "CrossProcessAutoCloseThreadReciprocalSemaphore" + ownerSuffix(key);
}

}  // namespace

CrossProcessAutoCloseSharedObjects::CrossProcessAutoCloseSharedObjects(
    const SharedObjectPlace& place, const std::string& baseName, const OwnerKey& key, bool create,
    Status& status)
    : place_(place), baseName_(baseName), key_(key) {
  // After an earlier error nothing is opened; the members stay null and exists() is false.
  if (status.isError()) return;
  semaphore_ =
      std::make_unique<CrossProcessSemaphore>(place, semaphoreName(baseName, key), create, status);
  reciprocal_ =
      std::make_unique<CrossProcessSemaphore>(place, reciprocalName(baseName, key), create, status);
  // The state word is opened only when both semaphores exist, so asking about an owner that is not
  // armed touches no shared memory.
  if (status.isError() || !semaphore_->exists() || !reciprocal_->exists()) return;
  // The segment size of 4 holds the one uint32_t state word.
  stateWord_ = std::make_unique<FixedSizeSharedMemory>(place, stateName(baseName, key), 4, status);
}

bool CrossProcessAutoCloseSharedObjects::exists() const {
  // All three objects and a size of at least 4 are required, so state() and setState never read
  // past a smaller segment.
  return semaphore_ && reciprocal_ && stateWord_ && semaphore_->exists() && reciprocal_->exists() &&
         stateWord_->size() >= 4;
}

PairingState CrossProcessAutoCloseSharedObjects::state() {
  const uint32_t raw = std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(stateWord_->data()))
                           .load(std::memory_order_acquire);
  // A value no process writes reads as finished: nothing is armed then.
  return raw <= 3 ? static_cast<PairingState>(raw) : PairingState::Finished;
}

void CrossProcessAutoCloseSharedObjects::setState(PairingState state) {
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(stateWord_->data()))
      .store(static_cast<uint32_t>(state), std::memory_order_release);
}

void CrossProcessAutoCloseSharedObjects::lockState(Status& status) {
  // Incomplete objects fail with kOutOfResources rather than dereferencing a null state word.
  if (!exists()) {
    status.set(status::kOutOfResources);
    return;
  }
  stateWord_->lock(status);
}

void CrossProcessAutoCloseSharedObjects::unlockState() {
  if (stateWord_) stateWord_->unlock();
}

void CrossProcessAutoCloseSharedObjects::removeNames() const {
  removeNames(place_, baseName_, key_);
}

void CrossProcessAutoCloseSharedObjects::removeNames(const SharedObjectPlace& place,
                                                     const std::string& baseName,
                                                     const OwnerKey& key) {
  // The state word's mutex is a lock file of its own, so four names are removed in all.
  platform::NamedSemaphore::unlink(place.semaphoreName(semaphoreName(baseName, key)));
  platform::NamedSemaphore::unlink(place.semaphoreName(reciprocalName(baseName, key)));
  const std::string state = stateName(baseName, key);
  ::unlink(place.segmentPath(state + "SharedMemory").c_str());
  ::unlink(place.lockPath(state + "Mutex").c_str());
}

std::shared_ptr<CrossProcessAutoCloseSharedObjects>
CrossProcessAutoCloseSharedObjectsFactory::create(const OwnerKey& key, bool create,
                                                  Status& status) const {
  auto objects =
      std::make_shared<CrossProcessAutoCloseSharedObjects>(place_, baseName_, key, create, status);
  // On error the partly opened objects are dropped and null is returned. With create false and
  // missing semaphores the status stays clear, so a non-null object whose exists() is false comes
  // back.
  if (status.isError()) return nullptr;
  return objects;
}

void CrossProcessAutoCloseThread::run() {
  Status waitStatus;
  // There is no time limit, so only a post from requestClose or cancel wakes the thread; a failed
  // wait is not checked before the state is read.
  objects_->semaphore().waitForever(waitStatus);
  Status lockStatus;
  objects_->lockState(lockStatus);
  bool locked = !lockStatus.isError();
  // A state word that cannot be locked reads as Finished: the thread only answers.
  const PairingState state = locked ? objects_->state() : PairingState::Finished;
  if (state == PairingState::CloseRequested) {
    // The close function runs with the state word unlocked: it may remove the
    // session, which cancels this very pairing.
    objects_->unlockState();
    // The close function's result is discarded.
    if (close_ != nullptr) (void)close_(sessionHandle_);
    Status relock;
    objects_->lockState(relock);
    locked = !relock.isError();
  }
  Status answer;
  // Exactly one answer per run, matching the single wait of the requester or canceller.
  objects_->reciprocal().release(answer);
  // The answer is posted while the state word is still held, and the lock is released only
  // afterwards.
  if (locked) objects_->unlockState();
}

void CrossProcessAutoCloseThreadSignaller::requestClose(Status& status) {
  if (status.isError() || !objects_ || !objects_->exists()) return;
  objects_->lockState(status);
  if (status.isError()) return;
  const PairingState was = objects_->state();
  if (was == PairingState::Armed) {
    objects_->setState(PairingState::CloseRequested);
    // The post happens under the state lock, so the woken thread blocks in lockState until this
    // unlock and then reads CloseRequested.
    objects_->semaphore().release(status);
  }
  objects_->unlockState();
  if (was == PairingState::Armed) {
    // A time-out returns false without setting the status.
    objects_->reciprocal().wait(kTimeoutMs, status);
  } else if (was == PairingState::CloseRequested) {
    // Someone else's request is being served: wait for the same answer and
    // hand it on, so that requester is not left waiting either.
    if (objects_->reciprocal().wait(kTimeoutMs, status)) objects_->reciprocal().release(status);
  }
  // Fresh or finished: no thread waits, and a count posted now would only
  // linger; the caller looks at the table again.
}

bool CrossProcessAutoCloseThreadSignaller::cancel(Status& status) {
  if (status.isError() || !objects_ || !objects_->exists()) return false;
  objects_->lockState(status);
  if (status.isError()) return false;
  const PairingState was = objects_->state();
  // A CloseRequested pairing also becomes Finished. A close already under way is not stopped; its
  // thread still answers the requester.
  if (was == PairingState::CloseRequested || was == PairingState::Armed) {
    objects_->setState(PairingState::Finished);
  }
  // Only an Armed thread still waits on the semaphore; for CloseRequested it was already woken.
  if (was == PairingState::Armed) objects_->semaphore().release(status);
  objects_->unlockState();
  // Waiting for the answer lets the thread read Finished and finish before the caller retires it
  // and removes the names.
  if (was == PairingState::Armed) objects_->reciprocal().wait(kTimeoutMs, status);
  // CloseRequested answers false even though its state was changed.
  return was == PairingState::Armed;
}

}  // namespace hsdig::sessiontable
