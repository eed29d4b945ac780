// The session information table as the client's open and close paths use
// it: reservation with take-over, adding and removing this process's
// sessions, and the queries over live sessions.
//
// Every operation takes a Status and does nothing when it already holds an
// error. Callers hold the manager's lock (the table lock) around each
// operation; the operations also take it themselves, recursively, so a
// forgotten lock costs nothing worse than a wait. The lock is released in
// full while a close function runs or a close request waits, so that the
// owner of the session can update the table.
//
// An entry whose owner is dead is removed wherever a scan that may remove
// meets it. A take-over closes a conflicting session and scans again from
// the start; after kMaxTakeOverRestarts such closes the resource is reported
// reserved, so an owner that stays alive but keeps its entry cannot hold the
// caller in an endless loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/AutoCloseManager.h"
#include "session/ProcessChecker.h"
#include "session/SessionInformationManagerInterface.h"
#include "session/SessionInformationTable.h"

namespace hsdig::sessiontable {

inline constexpr int kMaxTakeOverRestarts = 8;
inline constexpr uint64_t kAllAccess = ~uint64_t{0};

class SessionInformationManager : public SessionInformationManagerInterface {
 public:
  // Cleans the table: with it locked, removes every entry (except those with
  // session handle 0) whose owner is dead or is this very process (left from
  // an earlier load of the library), then removes the pairing objects that
  // ended owners left behind.
  SessionInformationManager(AutoCloseManager& autoClose, const ProcessChecker& checker,
                            SessionInformationTable& table, Status& status);
  // How many entries that clean-up removed.
  std::size_t removedAtOpen() const noexcept { return removedAtOpen_; }
  ~SessionInformationManager() override = default;
  SessionInformationManager(const SessionInformationManager&) = delete;
  SessionInformationManager& operator=(const SessionInformationManager&) = delete;

  void lock(Status& status) override { table_.lock(status); }
  void unlock() override { table_.unlock(); }
  bool isLocked() const override { return table_.isLocked(); }

  void setCloseFunction(CloseFunction close, Status& status) override;
  bool isResourceAvailable(const ResourceId& resource, uint32_t kind, uint64_t mask,
                           int32_t priority, Status& status) override;
  // Not available and `errorCodeIfResourceReserved` not 0: that code.
  void reserveResource(const ResourceId& resource, int32_t errorCodeIfResourceReserved,
                       uint32_t kind, uint64_t mask, int32_t priority, Status& status) override;
  void reserveResourceDefault(const ResourceId& resource, int32_t errorCodeIfResourceReserved,
                              Status& status) override;
  bool hasMatchingSession(const ResourceId& resource, AutoCloseBehavior behavior, uint32_t kind,
                          uint64_t mask, Status& status) override;
  bool hasLiveSession(const ResourceId& resource, Status& status) override;
  // The texts are in `codeSet` (an iconv name such as "CP1252").
  void addSessionAnsi(const ResourceId& resource, uint32_t session, uint64_t closeHandle,
                      AutoCloseBehavior behavior, uint32_t kind, uint64_t mask, uint64_t extraValue,
                      int32_t priority, const std::array<uint8_t, 16>& clientId,
                      const std::string& description, const std::string& details,
                      const std::string& codeSet, Status& status) override;
  void addSession(const ResourceId& resource, uint32_t session, uint64_t closeHandle,
                  AutoCloseBehavior behavior, uint32_t kind, uint64_t mask, uint64_t extraValue,
                  int32_t priority, const std::array<uint8_t, 16>& clientId,
                  const std::string& description, const std::string& details,
                  Status& status) override;
  // Copies at most `length` bytes and ends them with a NUL at `length` - 1;
  // `buffer` is untouched when no entry matches or `length` is not positive.
  void getDescription(uint32_t session, int32_t length, char* buffer, Status& status) override;
  void getDescriptionAnsi(uint32_t session, int32_t length, char* buffer,
                          const std::string& codeSet, Status& status) override;
  void collectLiveSessions(const ResourceId& resource, std::vector<uint64_t>& masks,
                           Status& status) override;
  void collectLiveSessionsKeep(const ResourceId& resource, std::vector<uint64_t>& masks,
                               Status& status) override;
  void markClosed(uint32_t session, Status& status) override;
  void removeSession(uint32_t session, Status& status) override;

 private:
  bool checkAvailability(const ResourceId& resource, uint32_t kind, uint64_t mask, int32_t priority,
                         bool takeOver, Status& status);
  void closeConflicting(const SessionInfoView& entry, Status& status);
  // Walks the entries of `resource`, removing those of dead owners when
  // `removeDead`; `visit` sees each live one.
  template <class Visit>
  void forEachLive(const ResourceId& resource, bool removeDead, Status& status, Visit visit);
  std::optional<SessionInfoView> ownEntry(uint32_t session, Status& status);
  ProcessIdentity me();
  void removeEntry(const SessionInfoView& entry, bool ownerDead);

  AutoCloseManager& autoClose_;
  const ProcessChecker& checker_;
  SessionInformationTable& table_;
  std::size_t removedAtOpen_ = 0;  // immutable after construction
};

// The objects behind one session information table, built in order and
// destroyed in reverse: manager, auto-close manager, its mutex, table.
// Any failure leaves `status` set and the object unusable (manager() null).
class SessionInformationObjects {
 public:
  SessionInformationObjects(const SharedObjectPlace& place, const std::string& baseName,
                            Status& status);
  // Joins every waiting thread first: a close function running on one may
  // still be calling the manager.
  ~SessionInformationObjects();
  SessionInformationObjects(const SessionInformationObjects&) = delete;
  SessionInformationObjects& operator=(const SessionInformationObjects&) = delete;
  SessionInformationManager* manager() const { return manager_.get(); }
  AutoCloseManager* autoClose() const { return autoClose_.get(); }

 private:
  ProcessChecker checker_;
  std::unique_ptr<GrowableSharedMemory> memory_;
  std::unique_ptr<SessionInformationTable> table_;
  std::unique_ptr<MutexCrossProcess> autoCloseMutex_;
  std::unique_ptr<AutoCloseManager> autoClose_;
  std::unique_ptr<SessionInformationManager> manager_;
};

// The process-wide manager over the machine-wide table, built on first use
// under a process lock; a failed build leaves nothing behind, sets `status`
// and answers null, and the next call tries again.
SessionInformationManager* sessionInformationManager(Status& status);

}  // namespace hsdig::sessiontable
