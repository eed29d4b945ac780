/*
 * Runs one thread that waits in an epoll set on a stop event and on registered timer descriptors,
 * and calls the callback registered for each descriptor that polls readable. add and remove change
 * the epoll set and the callback map together under the mutex, and run looks up and calls each
 * callback under that same mutex. So a callback never overlaps remove, and never runs after remove
 * has returned for its descriptor.
 */
#include "server/LeaderWatch.h"

#include <sys/epoll.h>

#include <cerrno>
#include <system_error>

#include "platform/Retry.h"
#include "platform/Syscalls.h"

namespace hsdig {

namespace {

void addReadable(int epoll, int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  if (platform::sys::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
    throw std::system_error(errno, std::generic_category(), "epoll_ctl");
  }
}

}  // namespace

LeaderWatch::LeaderWatch() {
  epoll_.reset(platform::sys::epoll_create1(EPOLL_CLOEXEC));
  if (!epoll_) throw std::system_error(errno, std::generic_category(), "epoll_create1");
  if (const int error = stopEvent_.create(); error != 0) {
    throw std::system_error(error, std::generic_category(), "eventfd");
  }
  // The stop event is in the set from construction, so stop ends the thread even when no timer was
  // ever added.
  addReadable(epoll_.get(), stopEvent_.fd());
}

LeaderWatch::~LeaderWatch() {
  stop();
}

void LeaderWatch::start() {
  thread_ = std::thread([this] { run(); });
}

void LeaderWatch::stop() {
  stopEvent_.set();
  // The join is skipped on the watch's own thread, where joining itself would fail.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void LeaderWatch::add(int timerFd, std::function<void()> onExpiry) {
  std::lock_guard lock(mutex_);
  addReadable(epoll_.get(), timerFd);
  callbacks_[timerFd] = std::move(onExpiry);
}

void LeaderWatch::remove(int timerFd) {
  std::lock_guard lock(mutex_);
  platform::sys::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, timerFd, nullptr);
  callbacks_.erase(timerFd);
}

void LeaderWatch::run() {
  // At most 16 ready descriptors come back per wait; any others are reported by the next wait.
  epoll_event events[16];
  for (;;) {
    const int ready =
        platform::retryOnEintr([&] { return ::epoll_wait(epoll_.get(), events, 16, -1); });
    if (ready < 0) return;  // the set itself is broken; workers grow no further
    for (int i = 0; i < ready; ++i) {
      // Events after the stop event in the same batch are dropped; events before it have already
      // had their callbacks run.
      if (events[i].data.fd == stopEvent_.fd()) return;
      std::lock_guard lock(mutex_);
      // A descriptor removed between the wait and this lookup has no entry and is skipped.
      auto found = callbacks_.find(events[i].data.fd);
      if (found != callbacks_.end()) found->second();
    }
  }
}

}  // namespace hsdig
