// One thread per served pipe that starts a thread for a worker left without
// a leader.
//
// A worker's threads grow freely up to IOMultiTask::kMaxIdleThreads. Beyond
// that a leader cannot tell a long call (a fetch waiting for its trigger) from
// a short one that is merely slow on a busy machine, and growing for every
// slow call would cost a thread per busy connection. So a worker that hands
// its last idle thread to a request arms its stall timer instead; when the
// timer expires and the worker still has neither leader nor follower, this
// watch starts one more thread for it. Short calls come back before the
// timer expires and cost nothing; long calls cost the other connections at
// most the stall delay.
//
// Threads: add and remove from any thread; a callback runs on the watch's
// thread, and never after remove has returned for its descriptor.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/EventFd.h"
#include "platform/UniqueFd.h"

namespace hsdig {

class LeaderWatch {
 public:
  // Throws std::system_error when its epoll set or stop event cannot be made.
  LeaderWatch();
  LeaderWatch(const LeaderWatch&) = delete;
  LeaderWatch& operator=(const LeaderWatch&) = delete;
  ~LeaderWatch();

  // Starts the watch's thread; throws std::system_error when it cannot.
  void start();
  // Ends and joins the thread; safe to call more than once, from any thread
  // but the watch's own.
  void stop();

  // Calls `onExpiry` whenever the timer descriptor `timerFd` has expired;
  // the callback consumes the expiry (or is called again at once). Throws
  // std::system_error.
  void add(int timerFd, std::function<void()> onExpiry);
  void remove(int timerFd);

 private:
  void run();

  platform::UniqueFd epoll_;
  platform::EventFd stopEvent_;
  std::mutex mutex_;  // guards callbacks_; held while a callback runs
  std::map<int, std::function<void()>> callbacks_;
  std::thread thread_;
};

}  // namespace hsdig
