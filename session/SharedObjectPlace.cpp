/*
 * Builds the owner suffix used in table names, the production place of the shared objects, and the
 * folders they need, and records each failed system call of the table code on a status.
 */
#include "session/SharedObjectPlace.h"

#include <cstdio>
#include <cstring>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "platform/Diagnostic.h"
#include "platform/SharedFolder.h"
#include "session/SessionTableTypes.h"

namespace hsdig::sessiontable {

std::string ownerSuffix(const OwnerKey& key) {
  char text[64];
  // Each value is cut to 32 bits and printed signed, so a session handle of 0xFFFFFFFF shows as -1
  // and a creation time of 0x100000005 as 5; the longest result, 36 characters, fits in 64 bytes.
  std::snprintf(text, sizeof text, "_%d_%d_%d", static_cast<int32_t>(key.sessionHandle),
                static_cast<int32_t>(key.owner.processId),
                static_cast<int32_t>(static_cast<uint32_t>(key.owner.creationTime)));
  return text;
}

SharedObjectPlace::SharedObjectPlace(std::string root, std::string semaphorePrefix)
    : root_(std::move(root)), semaphorePrefix_(std::move(semaphorePrefix)) {}

SharedObjectPlace SharedObjectPlace::machineWide() {
  return SharedObjectPlace("/dev/shm/Corvana/Shared Memory/lodge", "");
}

void SharedObjectPlace::makeFolders(Status& status) const {
  if (status.isError()) return;
  // Stops at the first folder that cannot be made, leaving the status set.
  for (const char* leaf : {"/shm", "/lock"}) {
    const std::string path = root_ + leaf;
    const int error = platform::makeSharedFolders(path);
    if (error != 0) {
      setSystemCallFailure(status, "mkdir", error, path);
      return;
    }
  }
}

void setSystemCallFailure(Status& status, const char* call, int error, const std::string& path) {
  platform::reportErrno((std::string(call) + " " + path + ": ").c_str(), error);
  // The diagnostic line is already written, even when the status takes no new code.
  if (!status.set(status::kSystemCallFailed)) return;
  description::addInternalError(status, "posix", error, std::strerror(error));
  description::addUsage(status, "call", call);
  description::addUsage(status, "path", path);
}

}  // namespace hsdig::sessiontable
