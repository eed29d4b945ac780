// One worker's leader/follower loop over up to 64 tasks.
//
// Every thread of the worker's pool runs run(). The thread that holds the
// wait lock leads: it waits on the task handles and serves the task that
// became ready with the lock held. A task that starts a request hands the
// lead off (handOff, through the dispatcher's server context) before the
// handler runs, so the worker's other connections are served meanwhile.
//
// The other threads follow: they wait on the worker's standby timer, not on
// the lock. A hand-off releases the lock and then makes sure the timer will
// expire within kStandbyDelayUs; the serving thread takes the lead back when
// its request is done, and a follower leads only when the timer expires and
// finds the lock free. A short request thus costs no thread wake-up at all, a
// long one delays the worker's other connections by at most the standby
// delay, and a busy worker arms the timer at most once per delay. Whatever
// leaves the lock without coming back for it (a retiring or failing thread)
// wakes a follower at once.
//
// The pool grows by one thread whenever a new leader finds no follower, up
// to kMaxIdleThreads. Beyond that it grows only through the server's
// LeaderWatch: a hand-off that leaves no follower arms the stall timer, and
// when it expires with every thread still inside a request, the watch starts
// one more (onStall). So requests that wait long (a fetch waiting for its
// trigger, a reply to a client that does not read) leave the worker's other
// connections without a leader for at most kStallDelayUs, while short calls
// slowed down by a busy machine grow nothing. A leader whose wait times out
// retires while two or more followers wait, and a follower beyond
// kMaxIdleThreads retires once it has not been needed for kSurplusIdleMs.
//
// Memory kept for large frames stays while they keep coming; once the worker
// has seen none for kIdleReleaseDelayMs, the leader asks every task to give
// its share back and the allocator to return free memory to the system.
//
// The task list and handle array change only under the wait lock: directly
// in the accept and read-failure paths, otherwise through jobs that the
// worker's IOTaskController runs (task 0). `waiting_` (the followers) and
// `inRequest_` are atomic and read without the lock for the grow and retire
// decisions.
#pragma once

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <vector>

#include <thrift/Thrift.h>

#include "platform/Diagnostic.h"
#include "platform/EventFd.h"
#include "platform/TimerFd.h"
#include "server/IOTask.h"
#include "server/LeaderHandOff.h"
#include "server/SingleTaskThreadPool.h"
#include "server/UniqueGuard.h"

namespace hsdig {

template <class THandleWaitPolicy>
class IOMultiTask : public std::enable_shared_from_this<IOMultiTask<THandleWaitPolicy>>,
                    public LeaderHandOffInterface {
 public:
  static constexpr int kDefaultWaitTimeoutMs = 600000;
  // How long a request may run before a follower takes the lead.
  static constexpr int64_t kStandbyDelayUs = 1000;
  // The pool grows freely up to this many threads (a leader, a follower to
  // take over from a long request, and one to spare). Calls on one served
  // session are serialized by the driver's session lock anyway, so more
  // threads would only wait there; without a ceiling a busy worker would
  // grow a thread for nearly every connection it holds.
  static constexpr std::size_t kMaxIdleThreads = 3;
  // How long a worker may be left without a leader before LeaderWatch
  // starts another thread for it.
  static constexpr int64_t kStallDelayUs = 5000;
  // The ceiling of a worker's threads, those inside requests included: four
  // requests in flight for each of 63 connections, and the idle ones.
  static constexpr std::size_t kMaxThreads = 63 * 4 + kMaxIdleThreads;
  // A follower beyond kMaxIdleThreads leaves after this long unneeded.
  static constexpr int kSurplusIdleMs = 100;
  // Memory kept for large frames is given back after this long without one.
  static constexpr int64_t kIdleReleaseDelayMs = 2000;

  // Throws std::system_error when the standby timer or the stop event
  // cannot be created.
  explicit IOMultiTask(SingleTaskThreadPool& pool) : pool_(pool) {
    if (int error = standby_.create()) {
      throw std::system_error(error, std::generic_category(), "timerfd");
    }
    if (int error = stopEvent_.create()) {
      throw std::system_error(error, std::generic_category(), "eventfd");
    }
    if (int error = stall_.create()) {
      throw std::system_error(error, std::generic_category(), "timerfd");
    }
  }
  IOMultiTask(const IOMultiTask&) = delete;
  IOMultiTask& operator=(const IOMultiTask&) = delete;

  // The body of every pool thread. An exception out of the wait (the wait
  // itself failed) ends this thread only; the process and the other workers
  // go on.
  void run() {
    try {
      loop();
    } catch (const std::exception& e) {
      platform::reportLine((std::string("IOMultiTask::run thread ends: ") + e.what()).c_str());
      wakeAFollower();
    }
  }

  // Called with the wait lock held. The lock is released first, and the
  // standby timer armed afterwards unless it already is (a timer armed by an
  // earlier hand-off expires no later than this one would, and arming a
  // timer costs more than a small request). A follower clears the armed flag
  // after it takes an expiry and only then tries the lock, so whenever a
  // hand-off skips the arming, that follower's try comes after the release:
  // it finds the lock free, or held by a thread that leads or hands off in
  // turn.
  void handOff(UniqueGuard& guard) override {
    if (!handedOff_) {
      handedOff_ = true;
      inRequest_.fetch_add(1);
    }
    if (guard.owns_lock()) guard.unlock();
    if (!standbyArmed_.exchange(true)) standby_.arm(kStandbyDelayUs);
    if (waiting_.load() < 1 && pool_.activeCount() >= kMaxIdleThreads) stall_.arm(kStallDelayUs);
  }

  // The timer LeaderWatch watches for this worker.
  int stallTimerFd() const noexcept { return stall_.fd(); }

  // Called by LeaderWatch when the stall timer expired: starts one more
  // thread if every thread is still inside a request, so nobody leads.
  void onStall() {
    stall_.consume();
    if (stopped_.load() || waiting_.load() > 0) return;
    const std::size_t active = pool_.activeCount();
    if (active >= kMaxThreads) return;
    if (static_cast<std::size_t>(std::max(inRequest_.load(), 0)) < active) return;
    launchAnotherThread();
  }

  // A large frame was just read or written: what it took stays warm for the
  // next one, and is given back once none has come for kIdleReleaseDelayMs.
  // Any thread.
  void noteLargeFrame() { releaseAtMs_.store(nowMs() + kIdleReleaseDelayMs); }

  // Appends `task` with a placeholder handle, then refreshes the handles.
  void addIOTask(std::shared_ptr<IOTask> task, UniqueGuard&) {
    try {
      tasks_.push_back(std::move(task));
      handles_.push_back(-1);
    } catch (const std::exception&) {
      if (handles_.size() < tasks_.size()) tasks_.pop_back();
      platform::reportLine(
          "IOMultiTask::addIOTask initializeIOTaskHelper_ failed, dropping connection");
    }
    refreshHandles();
  }

  // Removes `task` by identity (swap with the last, drop the last).
  void removeIOTask(const IOTask* task, UniqueGuard&) {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
      if (tasks_[i].get() == task) {
        removeAt(i);
        return;
      }
    }
    platform::reportLine("IOMultiTask::removeIOTask connection is double dead");
  }

  // Removes the task served last (the caller is that task).
  void removeAtLastIndex(UniqueGuard&) {
    if (lastIndex_ < 0 || static_cast<std::size_t>(lastIndex_) >= tasks_.size()) {
      platform::reportLine("IOMultiTask::removeIOTask connection is double dead");
      return;
    }
    removeAt(static_cast<std::size_t>(lastIndex_));
  }

  // Also forgets the readiness found by the last wait: its indices may no
  // longer name the same tasks. A ready handle is found again by the next wait.
  void refreshHandles() {
    for (std::size_t k = 0; k < tasks_.size(); ++k) handles_[k] = tasks_[k]->getWaitHandle();
    foundReady_.clear();
  }

  // Stops the loop and drops every task (the accept task and every
  // connection of this worker). The tasks are destroyed after the lists are
  // cleared, so a task's destructor never sees a half-cleared worker.
  void shutdown(UniqueGuard&) {
    stopped_.store(true);
    stopEvent_.set();
    std::vector<std::shared_ptr<IOTask>> dropped;
    dropped.swap(tasks_);
    handles_.clear();
    foundReady_.clear();
    dropped.clear();
  }

  bool stopped() const noexcept { return stopped_.load(); }

  // Test hook: the idle wait after which a surplus leader retires. A leader
  // already waiting keeps the wait it started with.
  void setWaitTimeoutMs(int ms) { waitTimeoutMs_.store(ms); }
  // Test view: threads inside a request (they handed the lead off and have
  // not come back).
  int32_t threadsInRequests() const { return inRequest_.load(); }
  // Test view: the number of tasks (the caller holds the wait lock or knows
  // the worker is quiet).
  std::size_t taskCountUnlocked() const { return tasks_.size(); }
  std::mutex& waitLock() { return waitLock_; }

 private:
  void removeAt(std::size_t i) {
    std::shared_ptr<IOTask> gone = std::move(tasks_[i]);
    tasks_[i] = std::move(tasks_.back());
    tasks_.pop_back();
    handles_.pop_back();
    refreshHandles();
    lastIndex_ = 0;
    gone.reset();
  }

  static constexpr int kReleaseDue = -2;

  static int64_t nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
  }

  void loop() {
    for (;;) {
      if (stopped_.load()) return;
      UniqueGuard guard(waitLock_, std::try_to_lock);
      if (!guard.owns_lock()) {
        if (!follow()) return;
        continue;
      }
      if (stopped_.load()) return;
      if (waiting_.load() < 1 && pool_.activeCount() < kMaxIdleThreads) launchAnotherThread();
      releaseIdleMemoryWhenDue();

      const int i = nextReadyTask();
      if (i == kReleaseDue) continue;
      if (i < 0) {
        if (waiting_.load() > 1) {
          guard.unlock();
          wakeAFollower();
          pool_.retireThread(std::this_thread::get_id());
          return;
        }
        continue;
      }
      if (static_cast<std::size_t>(i) >= tasks_.size()) continue;
      lastIndex_ = i;
      std::shared_ptr<IOTask> task = tasks_[static_cast<std::size_t>(i)];
      task->process(guard);
      if (handedOff_) {
        handedOff_ = false;
        inRequest_.fetch_sub(1);
      }
    }
  }

  void releaseIdleMemoryWhenDue() {
    int64_t at = releaseAtMs_.load();
    if (at == 0 || nowMs() < at) return;
    // A large frame noted meanwhile moves the time on; it is not lost.
    if (!releaseAtMs_.compare_exchange_strong(at, 0)) return;
    for (auto& task : tasks_) task->releaseIdleMemory();
    ::malloc_trim(0);
  }

  // Waits as a follower until the standby timer expires (a request outlasted
  // the standby delay, or the leader left). False once the worker stops, or
  // when this thread retired: a follower beyond kMaxIdleThreads that has not
  // been needed for kSurplusIdleMs leaves, so threads grown while requests
  // ran long (or were merely slow on a busy machine) do not stay.
  bool follow() {
    waiting_.fetch_add(1);
    const int handles[2] = {standby_.fd(), stopEvent_.fd()};
    int ready = -1;
    bool retired = false;
    try {
      while (ready < 0 && !retired) {
        const bool surplus = pool_.activeCount() > kMaxIdleThreads;
        ready = THandleWaitPolicy::wait_for_multiple(handles, 2, surplus ? kSurplusIdleMs : -1);
        if (ready < 0 && surplus) retired = pool_.retireSelfIfMoreThan(kMaxIdleThreads);
      }
    } catch (...) {
      waiting_.fetch_sub(1);
      throw;
    }
    waiting_.fetch_sub(1);
    if (retired || ready == 1 || stopped_.load()) return false;
    standby_.consume();
    standbyArmed_.store(false);
    return true;
  }

  // Lets a follower take the lead now; called after the lock is released.
  void wakeAFollower() {
    standbyArmed_.store(true);
    standby_.arm(1);
  }

  // The task to serve next, waiting only when none has work already: first
  // the task served last when it holds another whole frame, then the tasks
  // the last wait found ready as well (one wait serves every connection it
  // found ready, in turn), then any task with bytes already read, and only
  // then a wait. -1 when the wait timed out, kReleaseDue when it ended
  // because idle memory is due to be given back.
  int nextReadyTask() {
    const int last = lastIndex_;
    if (last >= 0 && static_cast<std::size_t>(last) < tasks_.size() &&
        tasks_[static_cast<std::size_t>(last)]->isReady()) {
      return last;
    }
    if (!foundReady_.empty()) {
      const int next = foundReady_.back();
      foundReady_.pop_back();
      return next;
    }
    for (std::size_t k = 0; k < tasks_.size(); ++k) {
      if (tasks_[k]->isReady()) return static_cast<int>(k);
    }
    int timeoutMs = waitTimeoutMs_.load();
    bool untilRelease = false;
    if (const int64_t at = releaseAtMs_.load(); at != 0) {
      const int64_t left = std::max<int64_t>(at - nowMs(), 0);
      if (left < timeoutMs) {
        timeoutMs = static_cast<int>(left);
        untilRelease = true;
      }
    }
    const int ready = THandleWaitPolicy::wait_for_multiple(handles_.data(), handles_.size(),
                                                           timeoutMs, &foundReady_);
    return ready < 0 && untilRelease ? kReleaseDue : ready;
  }

  void launchAnotherThread() {
    try {
      pool_.addThreads(1);
    } catch (const std::exception& e) {
      std::string line =
          "IOMultiTask::run launchAnotherThread_ failed, forging ahead anyway.\n"
          "Under certain conditions, lack of threads may cause a deadlock.\n"
          "std::exception: ";
      line += typeid(e).name();
      line += ": ";
      line += e.what();
      line += "\n";
      platform::reportLine(line.c_str());
    }
  }

  std::vector<int> handles_;                    // guarded by waitLock_
  std::vector<int> foundReady_;                 // guarded by waitLock_
  std::vector<std::shared_ptr<IOTask>> tasks_;  // guarded by waitLock_
  std::mutex waitLock_;
  SingleTaskThreadPool& pool_;
  std::atomic<int> waitTimeoutMs_{kDefaultWaitTimeoutMs};
  std::atomic<int32_t> waiting_{0};
  std::atomic<int32_t> inRequest_{0};
  std::atomic<int64_t> releaseAtMs_{0};  // 0: nothing to give back
  std::atomic<bool> stopped_{false};
  // Whether this thread handed the lead off during the task it serves.
  static inline thread_local bool handedOff_ = false;
  platform::TimerFd standby_;  // expires when a follower must lead
  std::atomic<bool> standbyArmed_{false};
  platform::EventFd stopEvent_;  // set once the worker stops
  platform::TimerFd stall_;      // armed by a hand-off that leaves no follower
  int32_t lastIndex_ = 0;        // guarded by waitLock_
};

}  // namespace hsdig
