// The parts of a worker on their own: the thread pool and the controller's
// room accounting and job queue.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "contract/Diagnostics.h"
#include "platform/Syscalls.h"
#include "server/HandleWaitPolicy.h"
#include "server/IOTaskController.h"
#include "server/ServerFixture.h"
#include "server/SingleTaskThreadPool.h"

namespace hsdig {
namespace {

// Each added thread runs the runnable once. The runnable blocks on `go`, so all three threads are
// still running when the first count is taken.
TEST(SingleTaskThreadPool, RunsEveryThreadAndJoinsAfterStop) {
  SingleTaskThreadPool pool;
  std::atomic<int> ran{0};
  test::Latch go;
  pool.setRunnable([&] {
    ++ran;
    go.wait();
  });
  pool.addThreads(3);
  EXPECT_EQ(pool.activeCount(), 3u);
  go.open();
  pool.stop();
  pool.join();
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(pool.activeCount(), 0u);
  pool.addThreads(2);
  EXPECT_EQ(pool.activeCount(), 0u) << "a stopped pool starts nothing";
}

// Each thread retires itself from inside the runnable and then blocks. This shows that the active
// count drops at once, while the threads themselves still exist until they are joined.
TEST(SingleTaskThreadPool, RetiredThreadsAreJoinedLater) {
  SingleTaskThreadPool pool;
  std::atomic<int> retired{0};
  test::Latch leave;
  pool.setRunnable([&] {
    pool.retireThread(std::this_thread::get_id());
    ++retired;
    leave.wait();
  });
  pool.addThreads(2);
  while (retired.load() < 2) std::this_thread::yield();
  EXPECT_EQ(pool.activeCount(), 0u);
  // The next addThreads joins the parked threads while they are still on
  // their way out: they need the pool's monitor once more to leave.
  std::thread releaser([&] {
    // The delay makes addThreads reach the parked threads while they are still blocked on `leave`,
    // so the join has to wait for them to be let out.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    leave.open();
  });
  pool.setRunnable([] {});
  pool.addThreads(1);
  releaser.join();
  // The new thread is expected to count as active even though its runnable returns at once.
  EXPECT_EQ(pool.activeCount(), 1u);
  pool.stop();
  pool.join();
  EXPECT_TRUE(pool.finished());
}

TEST(SingleTaskThreadPool, RetiringAnotherThreadJoinsIt) {
  SingleTaskThreadPool pool;
  test::Latch started;
  // Atomic, because a pool thread writes it and the test thread reads it.
  std::atomic<std::thread::id> id{};
  pool.setRunnable([&] {
    id = std::this_thread::get_id();
    started.open();
  });
  pool.addThreads(1);
  started.wait();
  // Retiring a thread from outside, after its runnable has signalled, takes it off the active
  // count right away.
  pool.retireThread(id.load());
  EXPECT_EQ(pool.activeCount(), 0u);
  pool.retireThread(std::thread::id());  // unknown: nothing
  pool.stop();
  pool.join();
}

std::vector<std::string> lines;
// Collects every diagnostic line while it is installed as the sink; the test checks only the last
// one.
void keepLine(const char* line) {
  lines.emplace_back(line);
}

// A wait handle of -1 never reports ready, as the PollWaitPolicy test below shows, so these tasks
// only fill slots.
struct NullTask : IOTask {
  int getWaitHandle() override { return -1; }
  void process(UniqueGuard&) override {}
};

TEST(IOTaskController, KeepsAWorkerAtSixtyFourTasks) {
  SingleTaskThreadPool pool;
  IOMultiTask<PollWaitPolicy> multi(pool);
  auto controller = std::make_shared<IOTaskController<PollWaitPolicy>>(multi, 2);
  UniqueGuard guard(multi.waitLock());
  // addIOTask is called with the multi-task's wait lock held through the guard.
  multi.addIOTask(controller, guard);
  guard.unlock();

  std::vector<std::shared_ptr<NullTask>> tasks;
  int accepted = 0;
  for (int i = 0; i < 70; ++i) {
    tasks.push_back(std::make_shared<NullTask>());
    accepted += controller->tryAddTask(tasks.back()) ? 1 : 0;
  }
  // taskCount stops at 64, and it already held 64-62=2 before the loop, so 8 of the 70 tasks are
  // refused.
  EXPECT_EQ(accepted, 62);
  EXPECT_EQ(controller->taskCount(), 64);

  // The controller's event is set until the leader runs the queued jobs.
  pollfd probe{controller->getWaitHandle(), POLLIN, 0};
  // A time-out of 0 makes poll a non-blocking check that the event handle is readable.
  EXPECT_EQ(::poll(&probe, 1, 0), 1);
  guard.lock();
  // process needs the lock held and returns with it released, which is why each call is preceded
  // by guard.lock(). The count of 63 is the controller added above plus the 62 accepted tasks.
  controller->process(guard);
  EXPECT_FALSE(guard.owns_lock());
  EXPECT_EQ(multi.taskCountUnlocked(), 63u);
  EXPECT_EQ(::poll(&probe, 1, 0), 0) << "the event is reset by the run";

  // The controller's own count drops at once, but the multi-task's count only drops when the next
  // process run applies the removal.
  controller->scheduleRemoval(tasks[0].get());
  EXPECT_EQ(controller->taskCount(), 63);
  guard.lock();
  controller->process(guard);
  EXPECT_EQ(multi.taskCountUnlocked(), 62u);

  diagnostics::installSink(&keepLine);
  guard.lock();
  // tasks[0] has already been removed, so removing it again writes the diagnostic checked below.
  // The sink is swapped only around this call.
  multi.removeIOTask(tasks[0].get(), guard);
  diagnostics::installSink(&diagnostics::discard);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "IOMultiTask::removeIOTask connection is double dead");

  // shutdown empties the multi-task, down to zero tasks.
  multi.shutdown(guard);
  EXPECT_TRUE(multi.stopped());
  EXPECT_EQ(multi.taskCountUnlocked(), 0u);
}

// The result is an index into `handles`, not a descriptor. With a time-out of 0 and nothing ready,
// the result is -1. When both pipes are ready, the lower index, 1, is reported ahead of 2.
TEST(PollWaitPolicy, ReportsTheLowestReadyHandleOrATimeOut) {
  int pipeA[2], pipeB[2];
  ASSERT_EQ(::pipe(pipeA), 0);
  ASSERT_EQ(::pipe(pipeB), 0);
  int handles[] = {-1, pipeA[0], pipeB[0]};
  EXPECT_EQ(PollWaitPolicy::wait_for_multiple(handles, 3, 0), -1);
  ASSERT_EQ(::write(pipeB[1], "x", 1), 1);
  EXPECT_EQ(PollWaitPolicy::wait_for_multiple(handles, 3, 0), 2);
  ASSERT_EQ(::write(pipeA[1], "x", 1), 1);
  EXPECT_EQ(PollWaitPolicy::wait_for_multiple(handles, 3, 0), 1);
  for (int fd : {pipeA[0], pipeA[1], pipeB[0], pipeB[1]}) ::close(fd);
}

std::atomic<int> interruptionsLeft{0};
// fetch_sub returns the old value, so with a count of 1 only the first call fails with EINTR.
// Every later call sees 0 or less and goes to the real poll.
int pollInterruptedOnce(pollfd* fds, nfds_t count, int timeout) {
  if (interruptionsLeft.fetch_sub(1) > 0) {
    errno = EINTR;
    return -1;
  }
  return ::poll(fds, count, timeout);
}

TEST(PollWaitPolicy, AnInterruptedWaitWithoutLimitGoesOnWaiting) {
  int pipeA[2];
  ASSERT_EQ(::pipe(pipeA), 0);
  ASSERT_EQ(::write(pipeA[1], "x", 1), 1);
  int handles[] = {pipeA[0]};
  {
    // While `hook` lives, the policy's poll goes through pollInterruptedOnce; it stops at the
    // closing brace.
    platform::sys::ScopedSyscall<&platform::sys::detail::poll_entry> hook(&pollInterruptedOnce);
    interruptionsLeft = 1;
    // The pipe is ready, so once the EINTR is retried the result is index 0; returning -1 would
    // mean the interruption was taken as a time-out.
    EXPECT_EQ(PollWaitPolicy::wait_for_multiple(handles, 1, -1), 0) << "not a time-out";
  }
  for (int fd : pipeA) ::close(fd);
}

}  // namespace
}  // namespace hsdig
