/*
 * Takes, drops and tests whole-file OFD locks through fcntl. Lock and unlock share one helper that
 * asks for the range from offset 0 with length 0. Interrupted calls are retried.
 */
#include "platform/FileLock.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/Retry.h"

namespace hsdig::platform {

namespace {

int setLock(int fd, short type, bool wait) noexcept {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = 0;
  request.l_len = 0;  // to the end of the file, however long it grows
  request.l_pid = 0;  // required for OFD locks
  const int rc =
      retryOnEintr([&] { return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request); });
  if (rc == 0) return 0;
  // A refused non-waiting request may fail with EACCES or EAGAIN; both become EAGAIN, so callers
  // test for one code.
  return errno == EACCES ? EAGAIN : errno;
}

}  // namespace

int lockWholeFile(int fd, FileLockKind kind, bool wait) noexcept {
  return setLock(fd, kind == FileLockKind::exclusive ? F_WRLCK : F_RDLCK, wait);
}

int unlockWholeFile(int fd) noexcept {
  return setLock(fd, F_UNLCK, false);
}

int testWholeFileLock(int fd, FileLockKind kind) noexcept {
  struct flock request {};
  request.l_type = kind == FileLockKind::exclusive ? F_WRLCK : F_RDLCK;
  request.l_whence = SEEK_SET;
  request.l_start = 0;
  request.l_len = 0;
  request.l_pid = 0;  // required for OFD locks
  if (retryOnEintr([&] { return ::fcntl(fd, F_OFD_GETLK, &request); }) != 0) return errno;
  // F_OFD_GETLK rewrites l_type to F_UNLCK when no lock of another open file conflicts; any other
  // type means a conflict.
  return request.l_type == F_UNLCK ? 0 : EAGAIN;
}

}  // namespace hsdig::platform
