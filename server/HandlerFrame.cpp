#include "server/HandlerFrame.h"

#include "contract/TransportConfiguration.h"
#include "conversion/RemoteErrorConverter.h"
#include "errors/StatusCodes.h"
#include "session/LanguageAccessor.h"

namespace hsdig::server {

namespace {
// Room for a reply's fixed fields and its record list besides the bulk
// bytes, per record and in all.
constexpr uint64_t kReplyBytesPerRecord = 128;
constexpr uint64_t kReplyFixedBytes = 4096;
}  // namespace

void requireOneFrame(uint64_t elementBytes, uint64_t elements, uint64_t records) {
  const unsigned __int128 total = static_cast<unsigned __int128>(elementBytes) * elements +
                                  static_cast<unsigned __int128>(records) * kReplyBytesPerRecord +
                                  kReplyFixedBytes;
  if (total > static_cast<unsigned __int128>(contract::kMaxFrameSize)) {
    throw Exception(status::kProtocolSizeLimit);
  }
}

namespace frame {

void enter(HandlerCall& call, SessionLock& lock, int32_t clientID) {
  ClientRegistrar::instance().copyClientRecord(static_cast<uint32_t>(clientID), call.clientRec);
  call.wrapper = std::make_unique<IviWrapper>(call.clientRec.hostID);
  const ViStatus locked = lock.lock(*call.wrapper);
  if (locked > 0) {
    call.status.set(locked, std::source_location::current(),
                    "(sessionLock.lock(*iviWrapperPtr.get()))");
  }
}

void classifyCurrentException(HandlerCall& call) {
  try {
    remoteErrorConverter().classifyCurrentException(call.status, call.useSessionError);
  } catch (...) {
    // Not of the standard family: still a reply, never a lost connection.
    call.status.reset();
    call.status.set(boundaryStatus());
    call.useSessionError = false;
  }
}

void leave(HandlerCall& call, RetStatus& reply, int32_t secondaryCode) noexcept {
  try {
    remoteErrorConverter().toReplyStatus(*call.wrapper, call.status, reply.code,
                                         reply.localizedTextDescription, call.useSessionError,
                                         languageOf(*call.wrapper), secondaryCode);
  } catch (...) {
    reply.code = boundaryStatus();
    reply.localizedTextDescription.clear();
  }
  try {
    call.errorCache.restore(*call.wrapper);
  } catch (...) {
    // The session went away meanwhile: there is nothing to put back into.
  }
}

}  // namespace frame
}  // namespace hsdig::server
