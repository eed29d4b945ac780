// The pairing between a process that owns an auto-closable session and any
// process that wants that session closed.
//
// Per OwnerKey, three shared objects (names: base +
// "CrossProcessAutoCloseThread" + ..., then "_handle_pid_time"):
// - the state word, a 4-byte FixedSizeSharedMemory with its own mutex:
//   0 fresh, 1 close requested, 2 armed (the owner's thread waits),
//   3 finished or cancelled; read and written only under its mutex;
// - the semaphore that wakes the owner's thread;
// - the reciprocal semaphore by which the thread answers.
// The owner creates them when it registers the session (first removing any
// names left behind, so no stale count can fire the new thread) and removes
// the names when the pairing is over. Another process only opens them: when
// the semaphores do not exist, the owner is not armed and there is nobody
// to signal (exists() is false), and no files are left behind by asking.
//
// State moves: 2 -> 1 by requestClose (the owner's thread then closes) or
// 2 -> 3 by cancel; the thread ends after one signal and leaves 3 only
// through the requester's or canceller's write.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "session/CrossProcessSemaphore.h"
#include "session/FixedSizeSharedMemory.h"
#include "session/SessionTableTypes.h"

namespace hsdig::sessiontable {

enum class PairingState : uint32_t { Fresh = 0, CloseRequested = 1, Armed = 2, Finished = 3 };

class CrossProcessAutoCloseSharedObjects {
 public:
  // `create`: the owner's side, which makes the objects; otherwise only
  // existing semaphores are opened.
  CrossProcessAutoCloseSharedObjects(const SharedObjectPlace& place, const std::string& baseName,
                                     const OwnerKey& key, bool create, Status& status);

  bool exists() const;
  // The state word; the caller holds lockState().
  PairingState state();
  void setState(PairingState state);
  void lockState(Status& status);
  void unlockState();

  CrossProcessSemaphore& semaphore() { return *semaphore_; }
  CrossProcessSemaphore& reciprocal() { return *reciprocal_; }
  // Removes every name of this pairing (semaphores, segment and lock files).
  void removeNames() const;

  // The same without opening anything.
  static void removeNames(const SharedObjectPlace& place, const std::string& baseName,
                          const OwnerKey& key);

 private:
  std::unique_ptr<CrossProcessSemaphore> semaphore_;
  std::unique_ptr<CrossProcessSemaphore> reciprocal_;
  std::unique_ptr<FixedSizeSharedMemory> stateWord_;
  SharedObjectPlace place_;
  std::string baseName_;
  OwnerKey key_;
};

class CrossProcessAutoCloseSharedObjectsFactory {
 public:
  CrossProcessAutoCloseSharedObjectsFactory(SharedObjectPlace place, std::string baseName)
      : place_(std::move(place)), baseName_(std::move(baseName)) {}
  std::shared_ptr<CrossProcessAutoCloseSharedObjects> create(const OwnerKey& key, bool create,
                                                             Status& status) const;
  const SharedObjectPlace& place() const { return place_; }
  const std::string& baseName() const { return baseName_; }

 private:
  SharedObjectPlace place_;
  std::string baseName_;
};

// The owner's waiting thread, run once: waits for the semaphore; when the
// state says close requested, calls the close function with the session
// handle (state word unlocked meanwhile); then answers on the reciprocal
// semaphore. A state word that cannot be locked counts as finished.
class CrossProcessAutoCloseThread {
 public:
  CrossProcessAutoCloseThread(std::shared_ptr<CrossProcessAutoCloseSharedObjects> objects,
                              uint32_t sessionHandle, CloseFunction close)
      : objects_(std::move(objects)), sessionHandle_(sessionHandle), close_(close) {}
  void run();

 private:
  std::shared_ptr<CrossProcessAutoCloseSharedObjects> objects_;
  uint32_t sessionHandle_;
  CloseFunction close_;
};

class CrossProcessAutoCloseThreadFactory {
 public:
  std::unique_ptr<CrossProcessAutoCloseThread> create(
      std::shared_ptr<CrossProcessAutoCloseSharedObjects> objects, uint32_t sessionHandle,
      CloseFunction close) const {
    return std::make_unique<CrossProcessAutoCloseThread>(std::move(objects), sessionHandle, close);
  }
};

// Signals an owner's thread and waits up to 1000 ms for its answer; a
// time-out is no error: the caller sees whatever the owner left behind.
class CrossProcessAutoCloseThreadSignaller {
 public:
  static constexpr long kTimeoutMs = 1000;
  explicit CrossProcessAutoCloseThreadSignaller(
      std::shared_ptr<CrossProcessAutoCloseSharedObjects> objects)
      : objects_(std::move(objects)) {}

  // Asks for the close.
  void requestClose(Status& status);
  // Disarms the thread; answers whether it was armed (and is now ending
  // without closing).
  bool cancel(Status& status);

 private:
  std::shared_ptr<CrossProcessAutoCloseSharedObjects> objects_;
};

class CrossProcessAutoCloseThreadSignallerFactory {
 public:
  std::unique_ptr<CrossProcessAutoCloseThreadSignaller> create(
      std::shared_ptr<CrossProcessAutoCloseSharedObjects> objects) const {
    return std::make_unique<CrossProcessAutoCloseThreadSignaller>(std::move(objects));
  }
};

}  // namespace hsdig::sessiontable
