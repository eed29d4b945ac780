// Sole owner of one open POSIX named semaphore.
//
// A named semaphore outlives the processes that use it: its count is kernel
// state, not something released when a holder dies. It is therefore used only
// to wake a waiter, never to decide whether someone is alive.
#pragma once

#include <semaphore.h>

#include <string>

namespace hsdig::platform {

class NamedSemaphore {
 public:
  NamedSemaphore() noexcept = default;
  NamedSemaphore(NamedSemaphore&& other) noexcept;
  NamedSemaphore& operator=(NamedSemaphore&& other) noexcept;
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;
  ~NamedSemaphore() { close(); }

  // Opens the semaphore `name` ("/" then up to 250 characters, no further
  // "/"). With `create` it is made with a count of 0 and mode 0666 (for every
  // user, whatever the umask) when missing. Returns 0 or the errno.
  int open(const std::string& name, bool create) noexcept;
  bool valid() const noexcept { return handle_ != nullptr; }

  // Waits for a count; a negative `timeoutMs` waits without limit.
  // Interrupted waits resume with the time left. Returns 0 when a count was
  // taken, ETIMEDOUT when the time ran out, or another errno.
  int wait(long timeoutMs) noexcept;
  // Adds one to the count. Returns 0 or the errno (EOVERFLOW at the maximum).
  int post() noexcept;
  void close() noexcept;

  // Removes the name; processes that have it open keep using it.
  static int unlink(const std::string& name) noexcept;

 private:
  sem_t* handle_ = nullptr;
};

}  // namespace hsdig::platform
