#include "transport/ListeningSocket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thrift/transport/TTransportException.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/Diagnostic.h"
#include "platform/Identity.h"
#include "platform/Retry.h"
#include "platform/Syscalls.h"
#include "transport/SocketAddress.h"

namespace hsdig::transport {

namespace {

using apache::thrift::transport::TTransportException;

[[noreturn]] void creationFailed(int error) {
  platform::reportErrno("TPipeServer::TCreateNamedPipe() GLE=", error);
  throw TTransportException(TTransportException::NOT_OPEN,
                            platform::errnoText("TCreateNamedPipe() failed: ", error));
}

std::string folderOf(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

// How long a listen waits for the name lock. The lock is held only while a
// socket file is made, a matter of microseconds; a holder that keeps it for
// seconds is stuck or stopped, and the listen reports that instead of
// hanging with it.
constexpr std::chrono::seconds kNameLockWait{3};
constexpr std::chrono::milliseconds kNameLockRetryInterval{10};

// An exclusive lock on "<path>.<uid>.lock", held while a socket file is made.
//
// One lock file per user is enough. Between users, bind() itself decides who
// gets a free name (it is atomic, and fails for the loser), and a user only
// ever replaces a stale file of its own: another user's file is refused by
// the owner check, never removed, and in the sticky socket folder nobody but
// its owner (and root) can remove a user's file between the check and the
// replacement. What the lock serializes is one user's own servers deciding
// that a file is stale and replacing it, so that two of them cannot both
// remove the old file and both bind, the second removing the first's new
// socket. Nobody else needs to open the lock file, so it is private: another
// user can neither hold it nor make a server wait on it.
//
// The lock file stays. Removing it would let a waiter that opened the old
// file lock it after a newcomer created and locked a new one under the same
// name, and both would go ahead at once; a file that stays is one lock for
// all of them.
class NameLock {
 public:
  // Returns 0 once the lock is held, else the errno of the failure: EPERM
  // for a file at the name that is not this user's private regular file,
  // EWOULDBLOCK when another holder kept the lock for kNameLockWait.
  int acquire(const std::string& lockPath) {
    // O_NONBLOCK: a named pipe planted at the name must not stall the open.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    constexpr mode_t kMode = S_IRUSR | S_IWUSR;
    for (int attempt = 0; attempt < 4 && !fd_; ++attempt) {
      // Opening an existing file without O_CREAT: in a sticky folder the
      // kernel may refuse O_CREAT on another user's file, and such a file
      // must be refused by the checks below, the same way every time.
      fd_.reset(::open(lockPath.c_str(), kFlags));
      if (fd_) break;
      if (errno != ENOENT) return errno;
      fd_.reset(::open(lockPath.c_str(), kFlags | O_CREAT | O_EXCL, kMode));
      if (fd_) {
        // The umask may have taken the owner's own access away.
        if (::fchmod(fd_.get(), kMode) != 0) return errno;
        break;
      }
      if (errno != EEXIST) return errno;
    }
    if (!fd_) return EAGAIN;
    // Anyone may create files in the socket folder, also under this name.
    // A file this user does not own, or that others may write to, is not
    // the user's lock: it is refused like another user's socket file.
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode) || info.st_uid != platform::effectiveUserId() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
      return EPERM;
    return lockWithin(kNameLockWait);
  }

 private:
  int lockWithin(std::chrono::milliseconds bound) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + bound;
    for (;;) {
      if (platform::retryOnEintr([&] { return ::flock(fd_.get(), LOCK_EX | LOCK_NB); }) == 0)
        return 0;
      if (errno != EWOULDBLOCK) return errno;
      if (Clock::now() >= deadline) return EWOULDBLOCK;
      std::this_thread::sleep_for(kNameLockRetryInterval);
    }
  }

  platform::UniqueFd fd_;
};

enum class Probe { kAnswers, kRefuses, kGone, kFailed };

// Whether a server still listens on the socket file at `path`.
Probe probe(const SocketAddress& address, int& error) {
  platform::UniqueFd socket(
      platform::sys::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) {
    error = errno;
    return Probe::kFailed;
  }
  const int rc = platform::retryOnEintr(
      [&] { return platform::sys::connect(socket.get(), address.get(), address.length()); });
  if (rc == 0 || errno == EAGAIN) return Probe::kAnswers;
  if (errno == ECONNREFUSED) return Probe::kRefuses;
  if (errno == ENOENT) return Probe::kGone;
  error = errno;
  return Probe::kFailed;
}

}  // namespace

ListeningSocket::ListeningSocket(const PipePath& path, const TPurePermissionManager& manager,
                                 int backlog)
    : path_(path.path) {
  if (path.error != 0) creationFailed(path.error);
  if (path.inSocketFolder) {
    if (const int error = ensureSocketFolder(folderOf(path_)); error != 0) creationFailed(error);
  }
  NameLock lock;
  const std::string lockPath = path_ + "." + std::to_string(platform::effectiveUserId()) + ".lock";
  if (const int error = lock.acquire(lockPath); error != 0) creationFailed(error);

  fd_.reset(platform::sys::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd_) creationFailed(errno);
  const mode_t mode = manager.securityAttributes();
  // bind() creates the file with the socket's own mode less the umask.
  if (::fchmod(fd_.get(), mode) != 0) creationFailed(errno);

  const SocketAddress address(path_);
  struct stat existing {};
  if (::lstat(path_.c_str(), &existing) == 0) {
    manager.checkOwner(path_);
    if (!S_ISSOCK(existing.st_mode)) creationFailed(EADDRINUSE);
    int error = 0;
    switch (probe(address, error)) {
      case Probe::kAnswers:
        creationFailed(EADDRINUSE);
      case Probe::kRefuses:
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT) creationFailed(errno);
        break;
      case Probe::kGone:
        break;
      case Probe::kFailed:
        creationFailed(error);
    }
  } else if (errno != ENOENT) {
    creationFailed(errno);
  }

  if (platform::sys::bind(fd_.get(), address.get(), address.length()) != 0) creationFailed(errno);
  struct stat created {};
  if (::lstat(path_.c_str(), &created) != 0) {
    const int error = errno;
    fd_.reset();
    creationFailed(error);
  }
  device_ = created.st_dev;
  inode_ = created.st_ino;
  fileOwned_ = true;
  // From here the file is ours; a failure removes it again (destructor).
  try {
    // Widening (the everyone mode under a restrictive umask) is safe now.
    if (::chmod(path_.c_str(), mode) != 0) creationFailed(errno);
    manager.checkOwner(path_);
    if (platform::sys::listen(fd_.get(), backlog) != 0) creationFailed(errno);
  } catch (...) {
    removeFile();
    throw;
  }
}

ListeningSocket::~ListeningSocket() {
  removeFile();
}

void ListeningSocket::removeFile() noexcept {
  if (!fileOwned_.exchange(false)) return;
  struct stat current {};
  if (::lstat(path_.c_str(), &current) != 0) return;
  if (current.st_dev == device_ && current.st_ino == inode_) ::unlink(path_.c_str());
}

}  // namespace hsdig::transport
