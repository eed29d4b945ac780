#include "platform/SharedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Retry.h"

namespace hsdig::platform {

int makeSharedFolders(const std::string& path) noexcept {
  if (path.empty() || path[0] != '/') return EINVAL;
  std::string::size_type next = 1;
  for (;;) {
    const auto slash = path.find('/', next);
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && prefix != "/") {
      if (::mkdir(prefix.c_str(), kSharedFolderMode) == 0) {
        // mkdir honours the umask; the sticky, shared mode is set explicitly.
        if (::chmod(prefix.c_str(), kSharedFolderMode) != 0) return errno;
      } else if (errno != EEXIST) {
        return errno;
      }
    }
    if (slash == std::string::npos) return 0;
    next = slash + 1;
  }
}

int openSharedFile(const std::string& path) noexcept {
  const int fd = retryOnEintr([&] {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kSharedFileMode);
  });
  if (fd < 0) return -1;
  struct stat info {};
  // A file this process created carries the umask's mode; widen it so the
  // processes of other users can open it too. A file of another user keeps
  // its mode (only its owner may change it) and is used as it is.
  if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
      (info.st_mode & 0777) != kSharedFileMode) {
    (void)::fchmod(fd, kSharedFileMode);
  }
  return fd;
}

}  // namespace hsdig::platform
