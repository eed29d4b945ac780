// The frame the fetch family and the host environment's generic fetches
// share: output pointers checked before anything is sent, the pipe's read
// time-out stretched to the driver time-out of the call, and the boundary
// with the fetch family's secondary code.
#pragma once

#include <cstdint>
#include <functional>

#include "client/Client.h"
#include "errors/Status.h"
#include "hsdigRemote/vitypes.h"

namespace hsdig::client {

// Throws 0xBFFA0058 naming the parameter when `pointer` is null.
void checkPointerArgument(const void* pointer, const char* name);

// How long to wait for a reply: the driver time-out and one minute more;
// without limit for a negative time-out (and beyond what the time-out can
// hold).
int32_t readTimeoutFor(double timeoutSeconds);

// The client, the boundary, the pending warning and finishCall with the
// fetch family's secondary code around `call`.
ViStatus runCall(ViSession vi,
                 const std::function<void(Client&, hsdigEPConcurrentClient&, Status&)>& call) noexcept;

}  // namespace hsdig::client
