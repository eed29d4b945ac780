// The session information table as the client's open and close paths see
// it. Every operation takes a Status and does nothing when it already holds
// an error; the caller holds the table lock around each one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "errors/Status.h"
#include "session/SessionTableTypes.h"

namespace hsdig::sessiontable {

// Pure interface for the session table operations; SessionInformationManager is the implementation
// shown with it.
class SessionInformationManagerInterface {
 public:
  virtual ~SessionInformationManagerInterface() = default;
  // lock() and unlock() must be paired by the caller. lock() reports failure through `status`, and
  // unlock() takes no status, so it cannot report one.
  virtual void lock(Status& status) = 0;
  virtual void unlock() = 0;
  virtual bool isLocked() const = 0;
  virtual void setCloseFunction(CloseFunction close, Status& status) = 0;
  // Answers whether the resource could be taken for this kind, mask and priority, without closing
  // any session.
  virtual bool isResourceAvailable(const ResourceId& resource, uint32_t kind, uint64_t mask,
                                   int32_t priority, Status& status) = 0;
  // Reserves the resource, possibly closing conflicting sessions. A non-zero
  // errorCodeIfResourceReserved is placed in `status` when the resource stays reserved.
  virtual void reserveResource(const ResourceId& resource, int32_t errorCodeIfResourceReserved,
                               uint32_t kind, uint64_t mask, int32_t priority, Status& status) = 0;
  virtual void reserveResourceDefault(const ResourceId& resource,
                                      int32_t errorCodeIfResourceReserved, Status& status) = 0;
  virtual bool hasMatchingSession(const ResourceId& resource, AutoCloseBehavior behavior,
                                  uint32_t kind, uint64_t mask, Status& status) = 0;
  virtual bool hasLiveSession(const ResourceId& resource, Status& status) = 0;
  // Same as addSession, except that the two texts arrive in the code set `codeSet` and are
  // converted first.
  virtual void addSessionAnsi(const ResourceId& resource, uint32_t session, uint64_t closeHandle,
                              AutoCloseBehavior behavior, uint32_t kind, uint64_t mask,
                              uint64_t extraValue, int32_t priority,
                              const std::array<uint8_t, 16>& clientId,
                              const std::string& description, const std::string& details,
                              const std::string& codeSet, Status& status) = 0;
  virtual void addSession(const ResourceId& resource, uint32_t session, uint64_t closeHandle,
                          AutoCloseBehavior behavior, uint32_t kind, uint64_t mask,
                          uint64_t extraValue, int32_t priority,
                          const std::array<uint8_t, 16>& clientId, const std::string& description,
                          const std::string& details, Status& status) = 0;
  // The session handle identifies an entry owned by the calling process. At most `length` bytes
  // are written, ending with a NUL.
  virtual void getDescription(uint32_t session, int32_t length, char* buffer, Status& status) = 0;
  virtual void getDescriptionAnsi(uint32_t session, int32_t length, char* buffer,
                                  const std::string& codeSet, Status& status) = 0;
  // The Keep variant leaves entries of dead owners in the table instead of removing them.
  virtual void collectLiveSessions(const ResourceId& resource, std::vector<uint64_t>& masks,
                                   Status& status) = 0;
  virtual void collectLiveSessionsKeep(const ResourceId& resource, std::vector<uint64_t>& masks,
                                       Status& status) = 0;
  // After markClosed, removing the session no longer runs the close function.
  virtual void markClosed(uint32_t session, Status& status) = 0;
  virtual void removeSession(uint32_t session, Status& status) = 0;
};

}  // namespace hsdig::sessiontable
