/*
 * Manages this process's view of the machine-wide session table. Each public operation returns at
 * once if its Status already holds an error, takes the table lock through TableLock, walks entries
 * with first(), next() and entryAt(), and asks ProcessChecker whether each entry's owner is alive.
 * Scans that meet an entry of a dead owner remove it, and for AnyProcess entries the auto-close
 * manager also forgets that owner. Reservation runs a check-only pass and then a take-over pass.
 * The take-over pass closes each conflicting session with the lock fully released, then restarts
 * from the first entry. A function-local singleton builds the shared memory, table, auto-close
 * mutex, auto-close manager and manager in that order.
 */
#include "session/SessionInformationManager.h"

#include <cstring>
#include <mutex>
#include <new>

#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "platform/Diagnostic.h"
#include "session/AnsiText.h"

namespace hsdig::sessiontable {

namespace {

// Holds the table lock for a scope; releases only what it took.
class TableLock {
 public:
  // held_ is read from the status after lock(). A Status that already holds an error makes lock()
  // do nothing, so held() is false and the destructor does not unlock what was never taken.
  TableLock(SessionInformationTable& table, Status& status) : table_(table) {
    table_.lock(status);
    held_ = !status.isError();
  }
  ~TableLock() {
    if (held_) table_.unlock();
  }
  bool held() const { return held_; }

 private:
  SessionInformationTable& table_;
  bool held_ = false;
};

// The kinds must be equal and the masks must share at least one bit. For example, caller mask 0x6
// against entry mask 0x4 matches, and caller mask 0x1 against 0x4 does not.
bool kindAndMaskMatch(const SessionInfoView& entry, uint32_t kind, uint64_t mask) {
  return entry.sessionKind == kind && (entry.accessMask & mask) != 0;
}

}  // namespace

SessionInformationManager::SessionInformationManager(AutoCloseManager& autoClose,
                                                     const ProcessChecker& checker,
                                                     SessionInformationTable& table, Status& status)
    : autoClose_(autoClose), checker_(checker), table_(table) {
  // If the lock cannot be taken, removedAtOpen_ stays 0 and the orphan sweep below does not run.
  if (status.isError()) return;
  TableLock lock(table_, status);
  if (!lock.held()) return;
  const ProcessIdentity self = me();
  // After a removal the next entry has slid down to the same offset, so the scan re-reads that
  // offset instead of stepping past it.
  for (auto entry = table_.first(); entry;) {
    Status ignored;
    // Entries with session handle 0 are never removed here. Entries of this very process count as
    // not dead, so they are dropped without calling forgetDeadOwner.
    if (entry->key.sessionHandle != 0 &&
        (entry->key.owner == self || !checker_.isAlive(entry->key.owner, ignored))) {
      removeEntry(*entry, entry->key.owner != self);
      ++removedAtOpen_;
      entry = table_.entryAt(entry->offset);
    } else {
      entry = table_.next(*entry);
    }
  }
  // The sweep runs while the table lock is still held, because TableLock is released only when the
  // constructor returns.
  const int swept = autoClose_.sweepOrphanedPairings();
  if (swept != 0) {
    platform::reportLine(("session table: removed the pairing objects of " + std::to_string(swept) +
                          " sessions whose owners have ended")
                             .c_str());
  }
}

// `entry` is a decoded copy, so its behavior and key stay readable after its bytes are gone. Only
// AnyProcess entries have pairing state that forgetDeadOwner must drop.
void SessionInformationManager::removeEntry(const SessionInfoView& entry, bool ownerDead) {
  table_.remove(entry.offset);
  if (ownerDead && entry.behavior == static_cast<uint32_t>(AutoCloseBehavior::AnyProcess)) {
    autoClose_.forgetDeadOwner(entry.key);
  }
}

// An error from currentIdentity is discarded, and whatever identity comes back is used for the
// ownership comparisons.
ProcessIdentity SessionInformationManager::me() {
  Status ignored;
  return checker_.currentIdentity(ignored);
}

// This only forwards to the auto-close manager and does not touch the table or its lock.
void SessionInformationManager::setCloseFunction(CloseFunction close, Status& status) {
  if (status.isError()) return;
  autoClose_.setCloseFunction(close);
}

bool SessionInformationManager::isResourceAvailable(const ResourceId& resource, uint32_t kind,
                                                    uint64_t mask, int32_t priority,
                                                    Status& status) {
  // This is the check-only pass: it may remove dead owners' entries, but it never closes a
  // session.
  return checkAvailability(resource, kind, mask, priority, /*takeOver=*/false, status);
}

// Every entry is checked without closing anything, so a refusal anywhere in the table is found
// before any session is closed. The take-over pass runs only if that check passes. A refusal
// without an error becomes the caller's code; with code 0 the caller sees only an unchanged
// status.
void SessionInformationManager::reserveResource(const ResourceId& resource,
                                                int32_t errorCodeIfResourceReserved, uint32_t kind,
                                                uint64_t mask, int32_t priority, Status& status) {
  if (status.isError()) return;
  bool available = checkAvailability(resource, kind, mask, priority, false, status);
  if (available) available = checkAvailability(resource, kind, mask, priority, true, status);
  if (!available && !status.isError() && errorCodeIfResourceReserved != 0) {
    status.set(errorCodeIfResourceReserved);
  }
}

void SessionInformationManager::reserveResourceDefault(const ResourceId& resource,
                                                       int32_t errorCodeIfResourceReserved,
                                                       Status& status) {
  // Uses kind 2, every mask bit and priority 0.
  reserveResource(resource, errorCodeIfResourceReserved, 2, kAllAccess, 0, status);
}

// releaseFully() returns the recursion depth, and reacquire() restores that depth and re-sanitizes
// the table. The owner can rewrite the table meanwhile, so offsets read before this call are stale
// and the caller rescans from the start.
void SessionInformationManager::closeConflicting(const SessionInfoView& entry, Status& status) {
  const int depth = table_.releaseFully();
  autoClose_.closeSession(entry.key, static_cast<AutoCloseBehavior>(entry.behavior), status);
  table_.reacquire(depth, status);
}

bool SessionInformationManager::checkAvailability(const ResourceId& resource, uint32_t kind,
                                                  uint64_t mask, int32_t priority, bool takeOver,
                                                  Status& status) {
  if (status.isError()) return false;
  TableLock lock(table_, status);
  if (!lock.held()) return false;
  const ProcessIdentity self = me();
  int restarts = 0;
  for (auto entry = table_.first(); entry;) {
    // A dead foreign owner's entry is removed, and its offset is re-read for the entry that slid
    // into place. This process's own entries are never checked for liveness.
    if (entry->resourceId != resource) {
      entry = table_.next(*entry);
      continue;
    }
    const auto behavior = static_cast<AutoCloseBehavior>(entry->behavior);
    if (entry->key.owner != self) {
      Status ignored;
      if (!checker_.isAlive(entry->key.owner, ignored)) {
        removeEntry(*entry, true);
        entry = table_.entryAt(entry->offset);
        continue;
      }
    }
    if (!kindAndMaskMatch(*entry, kind, mask)) {
      entry = table_.next(*entry);
      continue;
    }
    // An entry can be given up when it is this process's own and its behavior is not Never, or
    // when it is another process's and its behavior is AnyProcess. A strictly higher entry
    // priority also refuses. For example, entry 5 against caller 3 refuses, while equal priorities
    // pass.
    const bool closable = entry->key.owner == self ? behavior != AutoCloseBehavior::Never
                                                   : behavior == AutoCloseBehavior::AnyProcess;
    if (!closable || entry->priority > priority) return false;
    if (!takeOver) {
      entry = table_.next(*entry);
      continue;
    }
    // The counter rises once per conflict found, so at most kMaxTakeOverRestarts (8) sessions are
    // closed. The ninth conflict makes the resource count as reserved.
    if (++restarts > kMaxTakeOverRestarts) {
      platform::reportLine(
          "session table: the owner of a conflicting session keeps it after repeated close "
          "requests; the resource counts as reserved");
      return false;
    }
    closeConflicting(*entry, status);
    if (status.isError()) return false;
    entry = table_.first();
  }
  return true;
}

// A dead owner's entry is never visited. With removeDead it is removed and its offset is read
// again; without removeDead it stays and the scan steps past it. Returning false from `visit` ends
// the walk at once.
template <class Visit>
void SessionInformationManager::forEachLive(const ResourceId& resource, bool removeDead,
                                            Status& status, Visit visit) {
  if (status.isError()) return;
  TableLock lock(table_, status);
  if (!lock.held()) return;
  for (auto entry = table_.first(); entry;) {
    if (entry->resourceId != resource) {
      entry = table_.next(*entry);
      continue;
    }
    Status ignored;
    if (!checker_.isAlive(entry->key.owner, ignored)) {
      if (removeDead) {
        removeEntry(*entry, true);
        entry = table_.entryAt(entry->offset);
        continue;
      }
    } else if (!visit(*entry)) {
      return;
    }
    entry = table_.next(*entry);
  }
}

bool SessionInformationManager::hasMatchingSession(const ResourceId& resource,
                                                   AutoCloseBehavior behavior, uint32_t kind,
                                                   uint64_t mask, Status& status) {
  bool found = false;
  // `found` is overwritten for every live entry, and the walk stops on the first match. So `found`
  // ends true only if some entry matched.
  forEachLive(resource, true, status, [&](const SessionInfoView& entry) {
    found =
        entry.behavior == static_cast<uint32_t>(behavior) && kindAndMaskMatch(entry, kind, mask);
    return !found;
  });
  return found;
}

bool SessionInformationManager::hasLiveSession(const ResourceId& resource, Status& status) {
  bool found = false;
  // Stops at the first live entry of the resource.
  forEachLive(resource, true, status, [&](const SessionInfoView&) {
    found = true;
    return false;
  });
  return found;
}

void SessionInformationManager::collectLiveSessions(const ResourceId& resource,
                                                    std::vector<uint64_t>& masks, Status& status) {
  // Masks are appended, and the vector is not cleared first.
  forEachLive(resource, true, status, [&](const SessionInfoView& entry) {
    masks.push_back(entry.accessMask);
    return true;
  });
}

void SessionInformationManager::collectLiveSessionsKeep(const ResourceId& resource,
                                                        std::vector<uint64_t>& masks,
                                                        Status& status) {
  // Same as collectLiveSessions, but entries of dead owners stay in the table and are not
  // reported.
  forEachLive(resource, false, status, [&](const SessionInfoView& entry) {
    masks.push_back(entry.accessMask);
    return true;
  });
}

void SessionInformationManager::addSessionAnsi(
    const ResourceId& resource, uint32_t session, uint64_t closeHandle, AutoCloseBehavior behavior,
    uint32_t kind, uint64_t mask, uint64_t extraValue, int32_t priority,
    const std::array<uint8_t, 16>& clientId, const std::string& description,
    const std::string& details, const std::string& codeSet, Status& status) {
  if (status.isError()) return;
  std::string descriptionUtf8, detailsUtf8;
  // Both texts are converted before the table is locked. A failed conversion copies the
  // exception's status and adds nothing.
  try {
    descriptionUtf8 = ansiToUtf8(description, codeSet);
    detailsUtf8 = ansiToUtf8(details, codeSet);
  } catch (const Exception& error) {
    status.assign(error.status());
    return;
  }
  addSession(resource, session, closeHandle, behavior, kind, mask, extraValue, priority, clientId,
             descriptionUtf8, detailsUtf8, status);
}

void SessionInformationManager::addSession(const ResourceId& resource, uint32_t session,
                                           uint64_t closeHandle, AutoCloseBehavior behavior,
                                           uint32_t kind, uint64_t mask, uint64_t extraValue,
                                           int32_t priority,
                                           const std::array<uint8_t, 16>& clientId,
                                           const std::string& description,
                                           const std::string& details, Status& status) {
  if (status.isError()) return;
  TableLock lock(table_, status);
  if (!lock.held()) return;
  SessionInfoView entry;
  entry.resourceId = resource;
  // The owner key pairs the caller's session handle with this process's identity. That same pair
  // is what ownEntry, removeSession and the auto-close manager look for later.
  entry.key = OwnerKey{session, me()};
  entry.closeHandle = closeHandle;
  entry.behavior = static_cast<uint32_t>(behavior);
  entry.sessionKind = kind;
  entry.accessMask = mask;
  entry.extraValue = extraValue;
  entry.priority = priority;
  entry.clientId = clientId;
  entry.description = description;
  entry.details = details;
  // The size is checked before anything is armed.
  contentsSizeForAdd(table_.usedBytes(), entry.encodedLength(), status);
  if (status.isError()) return;
  // Only AnyProcess sessions are registered with the auto-close manager, and registration comes
  // before the entry is written. If writing the entry fails, a separate Status undoes the
  // registration so that the add's error stays in `status`.
  const bool registered = behavior == AutoCloseBehavior::AnyProcess;
  if (registered) {
    autoClose_.registerSession(entry.key, status);
    if (status.isError()) return;
  }
  table_.add(entry, status);
  if (status.isError() && registered) {
    Status undo;
    autoClose_.unregisterSession(entry.key, undo);
  }
}

// This does not lock; every caller already holds the table lock. Only the low 32 bits of the
// stored handle are compared, and the first entry of this process with those bits wins.
std::optional<SessionInfoView> SessionInformationManager::ownEntry(uint32_t session,
                                                                   Status& status) {
  const ProcessIdentity self = me();
  for (auto entry = table_.first(); entry; entry = table_.next(*entry)) {
    if (static_cast<uint32_t>(entry->key.sessionHandle) == session && entry->key.owner == self) {
      return entry;
    }
  }
  (void)status;
  return std::nullopt;
}

void SessionInformationManager::getDescription(uint32_t session, int32_t length, char* buffer,
                                               Status& status) {
  if (status.isError() || length <= 0 || buffer == nullptr) return;
  TableLock lock(table_, status);
  if (!lock.held()) return;
  const auto entry = ownEntry(session, status);
  if (!entry) return;
  // A description "abc" with length 10 copies 4 bytes including the NUL. With length 2 only "a"
  // and a NUL fit. The last byte of `buffer` is set to NUL in every case.
  const std::size_t copied = std::min<std::size_t>(entry->description.size() + 1, length);
  std::memcpy(buffer, entry->description.c_str(), copied);
  buffer[copied - 1] = '\0';
  buffer[length - 1] = '\0';
}

void SessionInformationManager::getDescriptionAnsi(uint32_t session, int32_t length, char* buffer,
                                                   const std::string& codeSet, Status& status) {
  if (status.isError() || length <= 0 || buffer == nullptr) return;
  TableLock lock(table_, status);
  if (!lock.held()) return;
  const auto entry = ownEntry(session, status);
  if (!entry) return;
  std::string converted;
  try {
    // The conversion happens under the lock. A failure sets `status` and leaves `buffer`
    // untouched.
    converted = utf8ToAnsi(entry->description, codeSet);
  } catch (const Exception& error) {
    status.assign(error.status());
    return;
  }
  const std::size_t copied = std::min<std::size_t>(converted.size() + 1, length);
  std::memcpy(buffer, converted.c_str(), copied);
  buffer[copied - 1] = '\0';
  buffer[length - 1] = '\0';
}

void SessionInformationManager::markClosed(uint32_t session, Status& status) {
  if (status.isError()) return;
  TableLock lock(table_, status);
  if (!lock.held()) return;
  if (const auto entry = ownEntry(session, status)) {
    // Clearing the close handle means a later removeSession will not call the close function for
    // this session.
    table_.setCloseHandle(entry->offset, kNoCloseHandle);
  }
}

void SessionInformationManager::removeSession(uint32_t session, Status& status) {
  if (status.isError()) return;
  TableLock lock(table_, status);
  if (!lock.held()) return;
  // `entry` is kept as a copy because its close handle and owner are still needed after its bytes
  // are removed.
  const auto entry = ownEntry(session, status);
  if (!entry) return;
  if (entry->behavior == static_cast<uint32_t>(AutoCloseBehavior::AnyProcess)) {
    autoClose_.unregisterSession(entry->key, status);
  }
  // The entry may have moved while the pairing was cancelled.
  if (const auto again = ownEntry(session, status)) table_.remove(again->offset);
  // The close function runs with the table lock fully released and is given the stored close
  // handle paired with the owner.
  if (entry->closeHandle != kNoCloseHandle) {
    const int depth = table_.releaseFully();
    autoClose_.callCloseFunction(OwnerKey{entry->closeHandle, entry->key.owner}, status);
    table_.reacquire(depth, status);
  }
}

// The memory, table and mutex are all constructed with the same status, and it is checked only
// after the mutex. The table's constructor returns at once when the status holds an error.
// manager_ is set only on success, so a null manager() marks a failed build.
SessionInformationObjects::SessionInformationObjects(const SharedObjectPlace& place,
                                                     const std::string& baseName, Status& status) {
  if (status.isError()) return;
  try {
    memory_ = std::make_unique<GrowableSharedMemory>(place, baseName, status);
    table_ = std::make_unique<SessionInformationTable>(*memory_, status);
    autoCloseMutex_ =
        std::make_unique<MutexCrossProcess>(place, baseName + "AutoCloseManagerMutex", status);
    if (status.isError()) return;
    autoClose_ = std::make_unique<AutoCloseManager>(
        *autoCloseMutex_, CrossProcessAutoCloseSharedObjectsFactory(place, baseName),
        CrossProcessAutoCloseThreadFactory(), CrossProcessAutoCloseThreadSignallerFactory());
    auto manager =
        std::make_unique<SessionInformationManager>(*autoClose_, checker_, *table_, status);
    if (!status.isError()) manager_ = std::move(manager);
  } catch (const std::bad_alloc&) {
    status.set(status::kOutOfMemory);
  }
}

SessionInformationObjects::~SessionInformationObjects() {
  // shutdown() runs before any member is destroyed, while the manager and table still exist for a
  // close function that may be calling them.
  if (autoClose_) autoClose_->shutdown();
}

SessionInformationManager* sessionInformationManager(Status& status) {
  // The static mutex serializes first-time builds within the process. A build is published only
  // after it succeeds, so a failed candidate is destroyed and the next call builds again.
  static std::mutex building;
  static std::unique_ptr<SessionInformationObjects> objects;
  if (status.isError()) return nullptr;
  std::lock_guard<std::mutex> guard(building);
  if (!objects) {
    Status built;
    auto candidate = std::make_unique<SessionInformationObjects>(SharedObjectPlace::machineWide(),
                                                                 kBaseName, built);
    if (built.isError() || candidate->manager() == nullptr) {
      status.assign(built);
      return nullptr;
    }
    objects = std::move(candidate);
  }
  return objects->manager();
}

}  // namespace hsdig::sessiontable
