/*
 * Keeps, per OwnerKey, a registration of this process's auto-closable sessions: the shared pairing
 * objects plus a thread that waits on them. registerSession arms the state word and starts the
 * thread. unregisterSession and shutdown cancel the pairing. closeSession either calls the close
 * function here or signals the owner through a signaller. registered_ is read and changed only
 * while mutex_ is held. Each join and name removal runs in retire after the mutex is released,
 * because a close function running on a waiting thread may re-enter unregisterSession.
 * sweepOrphanedPairings scans the semaphore, shm and lock folders for names whose owner process is
 * gone.
 */
#include "session/AutoCloseManager.h"

#include <dirent.h>

#include <cstdio>
#include <set>
#include <system_error>
#include <vector>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "platform/Diagnostic.h"
#include "platform/ProcessStat.h"
#include "session/ProcessChecker.h"

namespace hsdig::sessiontable {

AutoCloseManager::AutoCloseManager(MutexCrossProcess& mutex,
                                   CrossProcessAutoCloseSharedObjectsFactory objects,
                                   CrossProcessAutoCloseThreadFactory threads,
                                   CrossProcessAutoCloseThreadSignallerFactory signallers)
    : mutex_(mutex), objects_(std::move(objects)), threads_(threads), signallers_(signallers) {}

AutoCloseManager::~AutoCloseManager() {
  shutdown();
}

// Every pairing is cancelled while the mutex is held, so no close request can be served
// afterwards; the joins wait until after the unlock. The unlock is skipped when the lock failed,
// since the mutex is not held then.
void AutoCloseManager::shutdown() {
  std::map<OwnerKey, Registration> all;
  Status status;
  mutex_.lock(status);
  // The swap leaves registered_ empty. A later isRegistered then answers false, and a second call
  // (the destructor after an explicit shutdown) finds nothing to do.
  all.swap(registered_);
  for (auto& [key, registration] : all) {
    Status cancelled;
    // The cancel's status is dropped: shutdown goes on whatever state each pairing was in.
    signallers_.create(registration.objects)->cancel(cancelled);
  }
  if (!status.isError()) mutex_.unlock();
  for (auto& [key, registration] : all) retire(std::move(registration));
}

// A close function running on the waiting thread can reach retire through unregisterSession.
// std::thread::join on the calling thread throws std::system_error, so that thread is detached
// instead.
void AutoCloseManager::retire(Registration registration) {
  if (registration.thread.joinable()) {
    if (registration.thread.get_id() == std::this_thread::get_id()) {
      registration.thread.detach();
    } else {
      registration.thread.join();
    }
  }
  // The names are removed only after the join, so the thread has finished with the semaphores.
  // Unlinking a name leaves handles that are already open usable.
  if (registration.objects) registration.objects->removeNames();
}

void AutoCloseManager::registerSession(const OwnerKey& key, Status& status) {
  if (status.isError()) return;
  // The close function is read once and handed to the thread, so a later setCloseFunction does not
  // change what an already started thread calls.
  const CloseFunction close = close_.load();
  if (close == nullptr) {
    if (status.set(status::kInternalError)) {
      description::addElaboration(
          status, "You must set the CloseFunctionPtr prior to calling any functions.");
    }
    return;
  }
  mutex_.lock(status);
  if (status.isError()) return;
  std::optional<Registration> previous;
  // Registering a key again first cancels and retires the old pairing, outside the mutex, before
  // new objects are made under the same names.
  if (auto found = registered_.find(key); found != registered_.end()) {
    Status cancelled;
    signallers_.create(found->second.objects)->cancel(cancelled);
    previous = std::move(found->second);
    registered_.erase(found);
  }
  mutex_.unlock();
  if (previous) retire(std::move(*previous));

  mutex_.lock(status);
  if (status.isError()) return;
  // Names left by a process that died with this key (the same handle, pid
  // and start time can only mean the same process) carry stale counts.
  CrossProcessAutoCloseSharedObjects::removeNames(objects_.place(), objects_.baseName(), key);
  Registration registration;
  // create=true makes the semaphores. A pairing whose objects still do not exist afterwards (for
  // example a state segment under 4 bytes) fails with kOutOfResources.
  registration.objects = objects_.create(key, /*create=*/true, status);
  if (!status.isError() && !registration.objects->exists()) status.set(status::kOutOfResources);
  if (!status.isError()) {
    registration.objects->lockState(status);
    if (!status.isError()) {
      // Armed is written before the thread starts. A requestClose that arrives at once then finds
      // Armed and posts, and the thread consumes that count when it first waits.
      registration.objects->setState(PairingState::Armed);
      registration.objects->unlockState();
    }
  }
  if (!status.isError()) {
    try {
      auto body =
          threads_.create(registration.objects, static_cast<uint32_t>(key.sessionHandle), close);
      // The lambda owns the thread body; the objects are shared by the body and the registration.
      registration.thread = std::thread([body = std::move(body)] { body->run(); });
      registered_.emplace(key, std::move(registration));
      mutex_.unlock();
      return;
    } catch (const std::system_error& error) {
      platform::reportLine(
          ("cannot start the auto-close thread: " + std::string(error.what())).c_str());
      status.set(status::kOutOfResources);
    } catch (const std::bad_alloc&) {
      status.set(status::kOutOfMemory);
    }
  }
  mutex_.unlock();
  // On any failure the names just created are removed, so no count lingers for a later
  // registration.
  if (registration.objects) registration.objects->removeNames();
}

void AutoCloseManager::unregisterSession(const OwnerKey& key, Status& status) {
  if (status.isError()) return;
  mutex_.lock(status);
  if (status.isError()) return;
  std::optional<Registration> done;
  if (auto found = registered_.find(key); found != registered_.end()) {
    // The registration is removed only when cancel reports the pairing was Armed. A pairing whose
    // close is already requested keeps its map entry.
    if (signallers_.create(found->second.objects)->cancel(status)) {
      done = std::move(found->second);
      registered_.erase(found);
    }
  }
  mutex_.unlock();
  if (done) retire(std::move(*done));
}

void AutoCloseManager::closeSession(const OwnerKey& key, AutoCloseBehavior behavior,
                                    Status& status) {
  if (status.isError()) return;
  // Any behavior other than AnyProcess calls the close function in this process, without the
  // mutex.
  if (behavior != AutoCloseBehavior::AnyProcess) {
    callCloseFunction(key, status);
    return;
  }
  mutex_.lock(status);
  if (status.isError()) return;
  std::shared_ptr<CrossProcessAutoCloseSharedObjects> objects;
  const auto found = registered_.find(key);
  const bool own = found != registered_.end();
  // A pairing of this process reuses its objects. Another owner's objects are only opened
  // (create=false); if they are missing, exists() is false and requestClose returns without
  // signalling.
  if (own) {
    objects = found->second.objects;
  } else {
    objects = objects_.create(key, /*create=*/false, status);
  }
  mutex_.unlock();
  if (status.isError() || !objects) return;
  // The request, with its wait of up to kTimeoutMs, runs outside the mutex, because the owner's
  // close function may call unregisterSession, which locks it.
  signallers_.create(objects)->requestClose(status);
  if (!own) return;
  std::optional<Registration> done;
  Status relock;
  // A separate status keeps a relock failure out of the caller's result; the registration then
  // stays in the map.
  mutex_.lock(relock);
  if (relock.isError()) return;
  // The map is looked up again because the close function may have changed it meanwhile.
  if (auto again = registered_.find(key); again != registered_.end()) {
    done = std::move(again->second);
    registered_.erase(again);
  }
  mutex_.unlock();
  if (done) retire(std::move(*done));
}

void AutoCloseManager::callCloseFunction(const OwnerKey& key, Status& status) {
  if (status.isError()) return;
  const CloseFunction close = close_.load();
  // With no close function set this does nothing and reports no error; the function's result is
  // discarded.
  if (close == nullptr) return;
  (void)close(static_cast<uint32_t>(key.sessionHandle));
}

bool AutoCloseManager::isRegistered(const OwnerKey& key) {
  Status status;
  mutex_.lock(status);
  // A lock failure answers false.
  if (status.isError()) return false;
  const bool found = registered_.count(key) != 0;
  mutex_.unlock();
  return found;
}

}  // namespace hsdig::sessiontable

namespace hsdig::sessiontable {

void AutoCloseManager::forgetDeadOwner(const OwnerKey& key) const {
  // The static form opens nothing, so it also works for keys whose objects this process never
  // opened.
  CrossProcessAutoCloseSharedObjects::removeNames(objects_.place(), objects_.baseName(), key);
}

}  // namespace hsdig::sessiontable

namespace hsdig::sessiontable {

namespace {

// The owner key a pairing name carries after `stem`, when it does.
std::optional<OwnerKey> keyAfter(const std::string& name, const std::string& stem) {
  if (name.compare(0, stem.size(), stem) != 0) return std::nullopt;
  int handle = 0, pid = 0, time = 0, used = 0;
  // For example, the text after the stem "_7_1234_5678" gives handle 7, pid 1234 and start time
  // 5678. Fewer than three numbers gives no key.
  if (std::sscanf(name.c_str() + stem.size(), "_%d_%d_%d%n", &handle, &pid, &time, &used) != 3) {
    return std::nullopt;
  }
  return OwnerKey{static_cast<uint32_t>(handle), ProcessIdentity{pid, static_cast<uint32_t>(time)}};
}

// Whether the process the name stands for still lives: the same decision
// rule as for table entries, on the low 32 bits of the start time.
bool ownerLives(const OwnerKey& key) {
  const platform::ProcessStat stat = platform::readProcessStat(key.owner.processId);
  // A process whose stat cannot be read counts as alive, so its names are kept.
  if (stat.found == platform::ProcessStat::Found::inaccessible) return true;
  if (stat.found == platform::ProcessStat::Found::absent) return false;
  // Zombie and dead states count as gone even though the pid is still listed.
  if (stat.state == 'Z' || stat.state == 'X' || stat.state == 'x') return false;
  // Only the low 32 bits are compared because the name carries a 32-bit time.
  return static_cast<uint32_t>(creationTimeFromTicks(stat.startTicks)) ==
         static_cast<uint32_t>(key.owner.creationTime);
}

void collect(const std::string& folder, const std::string& stem, std::set<OwnerKey>& keys) {
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened adds no keys.
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    if (auto key = keyAfter(entry->d_name, stem)) keys.insert(*key);
  }
  ::closedir(dir);
}

}  // namespace

int AutoCloseManager::sweepOrphanedPairings() const {
  const SharedObjectPlace& place = objects_.place();
  const std::string stem = objects_.baseName() + "CrossProcessAutoCloseThread";
  std::set<OwnerKey> keys;
  // Each of the four places can hold a pairing's name: both semaphores in the semaphore folder,
  // and the state segment and its lock file under the root. The set keeps one key for a pairing
  // found in several places.
  collect(SharedObjectPlace::semaphoreFolder(), place.semaphoreFilePrefix() + stem + "Semaphore",
          keys);
  collect(SharedObjectPlace::semaphoreFolder(),
          place.semaphoreFilePrefix() + stem + "ReciprocalSemaphore", keys);
  collect(place.root() + "/shm", stem + "SharedMemory", keys);
  collect(place.root() + "/lock", stem + "SharedMemory", keys);
  int removed = 0;
  for (const OwnerKey& key : keys) {
    if (ownerLives(key)) continue;
    forgetDeadOwner(key);
    // The count is of owner keys, not of files removed.
    ++removed;
  }
  return removed;
}

}  // namespace hsdig::sessiontable
