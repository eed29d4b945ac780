// The frame every driver-call handler runs, around its own driver step:
// find the caller's record, lock the host session, build the privilege
// guard, set the session's pending error aside, run the step, and turn the
// outcome into the reply's status, then put the pending error back and
// unlock. No failure of the frame or the step leaves as an exception: the
// reply always carries a status with its text.
//
// The step runs with the lock and the guard held. It sets every driver
// result into `call.status` with the text of the expression that produced
// it, and may throw (an Exception carries its own status). An error left in
// the status ends the call as the driver's error: its text comes from the
// session's error information when that holds the same code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>

#include "conversion/ErrorCacher.h"
#include "errors/Exception.h"
#include "errors/Status.h"
#include "hsdig_types.h"
#include "server/ClientRegistrar.h"
#include "server/PrivilegeManager.h"
#include "session/IviWrapper.h"
#include "session/SessionLock.h"

namespace hsdig::server {

// The working set of one call.
struct HandlerCall {
  Status status;
  ClientRecord clientRec;
  // Over session 0 until the caller's record is known, so that the reply
  // can always be made.
  std::unique_ptr<IviWrapper> wrapper = std::make_unique<IviWrapper>(0);
  ErrorCacher errorCache;
  bool useSessionError = false;

  // Sets a driver result into the status with the expression that gave it.
  void setResult(ViStatus result, const char* expression,
                 const std::source_location& where = std::source_location::current()) {
    if (result != 0) status.set(result, where, expression);
  }
};

struct HandlerRules {
  bool requiresControl = false;
  int32_t notEnoughPrivilegeError = 0;
  int32_t secondaryCode = 0;
  // requestPrivilege sets the level itself and builds no guard.
  bool guarded = true;
};

// Throws 0xBFFA9152 when a reply of `elements` elements of `elementBytes`
// bytes in bulk, besides `records` records, could not travel in one frame:
// checked before anything is allocated, so a request never costs more
// memory than its reply could carry. No product of 32-bit counts overflows.
void requireOneFrame(uint64_t elementBytes, uint64_t elements, uint64_t records);

// A count of the request as an unsigned size: 0 for a negative one.
inline uint64_t nonNegative(int64_t value) { return value > 0 ? static_cast<uint64_t>(value) : 0; }

namespace frame {
// Steps before the driver step: the record, the wrapper over the host
// session and its lock. Throws on failure.
void enter(HandlerCall& call, SessionLock& lock, int32_t clientID);
// Steps after it: the reply's status, the pending error put back.
void leave(HandlerCall& call, RetStatus& reply, int32_t secondaryCode) noexcept;
// The status of any exception the frame catches.
void classifyCurrentException(HandlerCall& call);
}  // namespace frame

template <class DriverStep>
void runHandlerFrame(RetStatus& reply, int32_t clientID, const HandlerRules& rules,
                     DriverStep&& driverStep) noexcept {
  HandlerCall call;
  {
    // The lock is declared after the call: it is given back before the
    // wrapper it was taken through goes away.
    SessionLock lock;
    try {
      frame::enter(call, lock, clientID);
      {
        std::optional<PrivilegeManager> guard;
        if (rules.guarded) {
          guard.emplace(call.clientRec, rules.requiresControl, rules.notEnoughPrivilegeError,
                        call.status);
        }
        call.errorCache.cacheAndClear(*call.wrapper, call.status);
        driverStep(call);
      }
      if (call.status.isError()) throw HostErrorException(call.status.code(), "");
      call.useSessionError = call.status.code() != 0;
    } catch (...) {
      frame::classifyCurrentException(call);
    }
    frame::leave(call, reply, rules.secondaryCode);
  }
}

}  // namespace hsdig::server
