/*
 * Provides the frame every fetch export runs in. runCall looks up the session's Client, passes it
 * and its concurrent remote to the body, turns any exception into a status and call error, takes
 * the client's pending warning, and returns finishCall's code with the fetch secondary code.
 * Bodies call checkPointerArgument and readTimeoutFor before anything is sent.
 */
#include "client/FetchFrame.h"

#include <thrift/transport/TTransportException.h>

#include <atomic>

#include "client/ClientManager.h"
#include "conversion/CallError.h"
#include "conversion/RemoteErrorConverter.h"
#include "errors/ErrorDescription.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "session/IviWrapper.h"
#include "session/LanguageAccessor.h"

namespace hsdig::client {

namespace {

// The minute a fetch waits for its reply beyond the driver time-out; tests
// shorten it to see a reply that comes too late.
std::atomic<int32_t> gReplySlackMs{60000};

}  // namespace

void checkPointerArgument(const void* pointer, const char* name) {
  if (pointer != nullptr) return;
  Status status(status::kNullPointer);
  description::addUsage(status, "kUsageTypeParameterName", name);
  throw Exception(status);
}

int32_t readTimeoutFor(double timeoutSeconds) {
  constexpr int32_t kNoLimit = 0x7FFFFFFF;
  if (timeoutSeconds < 0) return kNoLimit;
  const double milliseconds = timeoutSeconds * 1000.0 + gReplySlackMs.load();
  // Example: 2.5 s gives 2500 + 60000 = 62500 ms; anything at or above the int32 maximum clamps to
  // it, so the cast cannot overflow.
  return milliseconds >= static_cast<double>(kNoLimit) ? kNoLimit
                                                       : static_cast<int32_t>(milliseconds);
}

ViStatus runCall(ViSession vi,
                 const std::function<void(Client&, hsdigEPConcurrentClient&, Status&)>& call) noexcept {
  try {
    Status status;
    CallError callError;
    Client* client = nullptr;
    try {
      // When the session's client is not a Client, no call is made and finishCall still runs with
      // an empty status.
      client = dynamic_cast<Client*>(&ClientManager::instance().getClient(vi));
      if (client != nullptr) {
        hsdigEPConcurrentClient* remote = client->concurrentClient();
        if (remote == nullptr) {
          throw apache::thrift::transport::TTransportException(
              apache::thrift::transport::TTransportException::NOT_OPEN);
        }
        call(*client, *remote, status);
      }
    } catch (...) {
      remoteErrorConverter().captureCurrentException(status, callError);
    }
    // This runs after failures too, so a warning stored on the client reaches this call's result.
    if (client != nullptr) client->takePendingWarning(callError);
    IviWrapper wrapper(vi);
    return remoteErrorConverter().finishCall(wrapper, status, callError, languageOf(wrapper),
                                             kSecondaryErrorFetch);
  } catch (...) {
    // Keeps the noexcept promise: a throw from the wrapper, language lookup or finishCall yields
    // boundaryStatus().
    return boundaryStatus();
  }
}

namespace testing {
void setFetchReplySlackForTesting(int32_t milliseconds) {
  gReplySlackMs = milliseconds;
}
}  // namespace testing

}  // namespace hsdig::client
