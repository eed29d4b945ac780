/*
 * Opens a segment file and uses a non-blocking exclusive lock to learn whether this process is its
 * first user. It then holds the file with a shared lock and maps it, and close() drops the
 * descriptor and the mapping together.
 */
#include "session/SharedSegment.h"

#include <cerrno>

#include "platform/FileLock.h"
#include "platform/SharedFolder.h"

namespace hsdig::sessiontable {

bool SharedSegment::open(const SharedObjectPlace& place, const std::string& name, uint64_t size,
                         Status& status) {
  // Releases any segment this object held before, so a reopen never keeps two locks.
  close();
  if (status.isError()) return false;
  place.makeFolders(status);
  if (status.isError()) return false;
  const std::string path = place.segmentPath(name);
  platform::UniqueFd file(platform::openSharedFile(path));
  if (!file) {
    setSystemCallFailure(status, "open", errno, path);
    return false;
  }
  // Succeeds only when no other open file holds a lock on it.
  const bool first = platform::lockWholeFile(file.get(), platform::FileLockKind::exclusive,
                                             /*wait=*/false) == 0;
  // Converts the exclusive lock, or waits out a first user's conversion.
  int error = platform::lockWholeFile(file.get(), platform::FileLockKind::shared, /*wait=*/true);
  if (error != 0) {
    setSystemCallFailure(status, "fcntl(F_OFD_SETLKW)", error, path);
    return false;
  }
  if (size > SIZE_MAX) {
    setSystemCallFailure(status, "mmap", ENOMEM, path);
    return false;
  }
  error = mapping_.map(file.get(), static_cast<std::size_t>(size));
  if (error != 0) {
    setSystemCallFailure(status, "mmap", error, path);
    return false;
  }
  // Kept only after every step succeeded; an earlier return closes `file` and its lock with it.
  file_ = std::move(file);
  return first;
}

void SharedSegment::close() noexcept {
  mapping_.reset();
  // Closing the only descriptor of this open file drops its shared lock.
  file_.reset();
}

}  // namespace hsdig::sessiontable
