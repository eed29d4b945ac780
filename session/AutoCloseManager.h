// Closing sessions on request, in this process or across processes.
//
// Registered sessions (behavior AnyProcess) each have a waiting thread in
// this, their owner process, held in a map from OwnerKey; the map is guarded
// by the manager's cross-process mutex (base + "AutoCloseManagerMutex").
// Threads are joined only outside that mutex and never by themselves: the
// close function a thread runs may remove its own session, which
// unregisters it.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "session/CrossProcessAutoClose.h"
#include "session/MutexCrossProcess.h"

namespace hsdig::sessiontable {

class AutoCloseManager {
 public:
  AutoCloseManager(MutexCrossProcess& mutex, CrossProcessAutoCloseSharedObjectsFactory objects,
                   CrossProcessAutoCloseThreadFactory threads,
                   CrossProcessAutoCloseThreadSignallerFactory signallers);
  // Cancels and joins every registered session's thread.
  ~AutoCloseManager();
  // The same, early: the owner of the objects a close function uses calls it
  // before destroying them, so no waiting thread can still be inside one.
  void shutdown();
  AutoCloseManager(const AutoCloseManager&) = delete;
  AutoCloseManager& operator=(const AutoCloseManager&) = delete;

  void setCloseFunction(CloseFunction close) { close_.store(close); }
  // Arms the pairing of `key` (this process's session) and starts its
  // thread. No close function set: -52003 "You must set the CloseFunctionPtr
  // prior to calling any functions.".
  void registerSession(const OwnerKey& key, Status& status);
  void unregisterSession(const OwnerKey& key, Status& status);
  // AnyProcess: signals the owner's thread; any other behavior: calls the
  // close function here with the key's handle.
  void closeSession(const OwnerKey& key, AutoCloseBehavior behavior, Status& status);
  void callCloseFunction(const OwnerKey& key, Status& status);

  bool isRegistered(const OwnerKey& key);
  // Removes the pairing names a dead owner left behind (it cannot remove
  // them itself any more).
  void forgetDeadOwner(const OwnerKey& key) const;
  // Removes every pairing name of this place whose owner (pid and low 32
  // bits of the start time, as the name carries them) no longer lives: an
  // owner killed between arming a pairing and adding its entry, or whose
  // entries vanished with a table reset, leaves names no scan would meet.
  // Answers how many pairings were removed.
  int sweepOrphanedPairings() const;

 private:
  struct Registration {
    std::shared_ptr<CrossProcessAutoCloseSharedObjects> objects;
    std::thread thread;
  };
  // Joins the thread and removes the pairing's names, outside the mutex.
  void retire(Registration registration);

  MutexCrossProcess& mutex_;
  const CrossProcessAutoCloseSharedObjectsFactory objects_;
  const CrossProcessAutoCloseThreadFactory threads_;
  const CrossProcessAutoCloseThreadSignallerFactory signallers_;
  std::atomic<CloseFunction> close_{nullptr};
  std::map<OwnerKey, Registration> registered_;  // guarded by mutex_
};

}  // namespace hsdig::sessiontable
