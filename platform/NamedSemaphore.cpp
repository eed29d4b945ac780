#include "platform/NamedSemaphore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace hsdig::platform {

NamedSemaphore::NamedSemaphore(NamedSemaphore&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

NamedSemaphore& NamedSemaphore::operator=(NamedSemaphore&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

int NamedSemaphore::open(const std::string& name, bool create) noexcept {
  close();
  sem_t* handle =
      create ? ::sem_open(name.c_str(), O_CREAT, 0666, 0u) : ::sem_open(name.c_str(), 0);
  if (handle == SEM_FAILED) return errno;
  handle_ = handle;
  if (create) {
    // sem_open honours the umask; a semaphore of this process is opened to
    // every user, as the other shared objects are.
    struct stat info {};
    const std::string path = "/dev/shm/sem." + name.substr(1);
    if (::stat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
        (info.st_mode & 0777) != 0666) {
      (void)::chmod(path.c_str(), 0666);
    }
  }
  return 0;
}

int NamedSemaphore::wait(long timeoutMs) noexcept {
  if (handle_ == nullptr) return EBADF;
  if (timeoutMs < 0) {
    while (::sem_wait(handle_) != 0) {
      if (errno != EINTR) return errno;
    }
    return 0;
  }
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  // An absolute deadline on the monotonic clock: an interrupted wait resumes
  // with exactly the time left, and a clock change does not stretch it.
  while (::sem_clockwait(handle_, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int NamedSemaphore::post() noexcept {
  if (handle_ == nullptr) return EBADF;
  return ::sem_post(handle_) == 0 ? 0 : errno;
}

void NamedSemaphore::close() noexcept {
  if (handle_ != nullptr) ::sem_close(std::exchange(handle_, nullptr));
}

int NamedSemaphore::unlink(const std::string& name) noexcept {
  return ::sem_unlink(name.c_str()) == 0 ? 0 : errno;
}

}  // namespace hsdig::platform
