// The client registrar's admission, eviction and privileges, and the
// process liveness rule against real processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Codes.h"
#include "errors/Exception.h"
#include "server/ClientRegistrar.h"
#include "server/ProcessLiveness.h"

namespace hsdig::server {
namespace {


// A registrar whose processes are gone exactly when the test says so.
class Registrar : public ::testing::Test {
 protected:
  // Process IDs the first registrar callback reports as gone; a test assigns it to choose which
  // records may be evicted to make room on a full host.
  std::set<uint32_t> gone_;
  // The first callback calls a record gone exactly when its processID is in gone_; the second
  // returns 0 for every process it is given.
  ClientRegistrar registrar_{[this](const ClientRecord& record) {
                               return gone_.count(record.processID) > 0;
                             },
                             [](uint32_t) { return uint64_t{0}; }};

  // Registers a client with device GUID "pipe" and kHostFull as the status to throw when the host
  // has no room; stolenId starts at 99, so a 0 in *stolen shows the registrar wrote it.
  uint32_t add(uint32_t host, uint32_t process, uint32_t* stolen = nullptr) {
    uint32_t stolenId = 99;
    const uint32_t id = registrar_.registerClient("pipe", host, process, kHostFull, stolenId);
    // Reached only when registerClient returns; a refusal throws past this line and leaves the
    // caller's value as it was.
    if (stolen) *stolen = stolenId;
    return id;
  }
  // getClientRecord throws kUnknownClient for an unregistered id, so this fails the test rather
  // than reading a missing record.
  uint32_t level(uint32_t id) { return registrar_.getClientRecord(id)->privilegeLevel; }
};

TEST_F(Registrar, FiveClientsPerHostAndIdsAreNeverReused) {
  // Process 101 gets id 1, and so on up to process 105 with id 5: ids start at 1 and count up.
  for (uint32_t process = 101; process <= 105; ++process) EXPECT_EQ(add(1, process), process - 100);
  uint32_t stolen = 99;
  // Nothing is gone yet and process 106 holds no record on host 1, so the sixth client is refused;
  // stolen keeps its 99 because the throw skips the write.
  EXPECT_EQ(codeOf([&] { add(1, 106, &stolen); }), kHostFull);
  // Id 6 rather than 7 shows that the refused attempt took no id.
  EXPECT_EQ(add(2, 106, &stolen), 6u) << "another host has room; the refusal used no id";
  EXPECT_EQ(stolen, 0u);

  // A process that holds a record on the full host replaces it.
  EXPECT_EQ(add(1, 103, &stolen), 7u);
  // Process 103 already held record 3, so it is replaced by the new record 7 and removed.
  EXPECT_EQ(stolen, 3u);
  EXPECT_EQ(codeOf([&] { registrar_.getClientRecord(3); }), kUnknownClient);

  // The oldest record whose process is gone makes room.
  gone_ = {102, 104};
  // Records 2 (process 102) and 4 (process 104) are both gone; only the oldest, record 2, is
  // taken.
  EXPECT_EQ(add(1, 200, &stolen), 8u);
  EXPECT_EQ(stolen, 2u);

  // Host 1 goes from records 1, 4, 5, 7 and 8 to four, so the next client is admitted without
  // stealing, even though record 4's process is gone.
  registrar_.unregisterClient(8);
  // A second unregister of the same id is an unknown client.
  EXPECT_EQ(codeOf([&] { registrar_.unregisterClient(8); }), kUnknownClient);
  EXPECT_EQ(add(1, 201, &stolen), 9u);
  EXPECT_EQ(stolen, 0u);

  // This drops records 1, 4, 5, 7 and 9; record 6 on host 2 stays.
  registrar_.removeClientsOfHost(1);
  EXPECT_EQ(codeOf([&] { registrar_.getClientRecord(1); }), kUnknownClient);
  EXPECT_EQ(registrar_.getClientRecord(6)->hostID, 2u) << "other hosts keep their clients";
  ClientRecord copy;
  // copyClientRecord fills a caller-owned record; devGUID is the string given at registration.
  registrar_.copyClientRecord(6, copy);
  EXPECT_EQ(copy.processID, 106u);
  EXPECT_EQ(copy.devGUID, "pipe");
  registrar_.clearClients();
  EXPECT_EQ(codeOf([&] { registrar_.getClientRecord(6); }), kUnknownClient);
}

TEST_F(Registrar, AtMostOneControllerPerHost) {
  const uint32_t first = add(1, 11), second = add(1, 12), elsewhere = add(2, 13);
  // First the first client becomes controller of host 1, then the client on host 2 becomes its own
  // host's controller, and then the second client on host 1.
  registrar_.setPrivilege(first, 2);
  registrar_.setPrivilege(elsewhere, 2);
  registrar_.setPrivilege(second, 2);
  EXPECT_EQ(level(first), 1u) << "control moved to the second client";
  EXPECT_EQ(level(second), 2u);
  EXPECT_EQ(level(elsewhere), 2u) << "another host keeps its controller";
  // A client raised to level 3 sends the level-2 controller of its host back to level 1.
  registrar_.setPrivilege(first, 3);
  EXPECT_EQ(level(second), 1u) << "level 3 takes control too";
  EXPECT_EQ(level(first), 3u);
  // Called outside codeOf, so a throw here would fail the test.
  registrar_.setPrivilege(999, 2);  // an unknown id changes nothing

  // Host 1's only raised client is at level 3, and only level 2 is demoted, so the result is
  // false.
  EXPECT_FALSE(registrar_.demoteControllers(1)) << "level 3 is not a controller to demote";
  EXPECT_TRUE(registrar_.demoteControllers(2));
  EXPECT_EQ(level(elsewhere), 1u);
  EXPECT_FALSE(registrar_.demoteControllers(2));
}

// Thread t registers its i-th client on host i with process 1000+t*8+i. Each of the 8 hosts gets 8
// distinct live processes, so 5 are admitted and 3 refused per host.
TEST_F(Registrar, ConcurrentRegistrationsGiveDistinctIds) {
  std::vector<std::thread> threads;
  std::atomic<int> refused{0};
  // Refused slots keep their 0, which is erased below.
  std::vector<uint32_t> ids(64);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 8; ++i) {
        uint32_t stolen = 0;
        try {
          ids[static_cast<std::size_t>(t * 8 + i)] = registrar_.registerClient(
              "pipe", static_cast<uint32_t>(i), static_cast<uint32_t>(1000 + t * 8 + i), kHostFull,
              stolen);
        } catch (const Exception&) {
          ++refused;
        }
        // Sets ids 1 to 64 while registrations run, including ids that are never issued, to
        // exercise setPrivilege under contention.
        registrar_.setPrivilege(static_cast<uint32_t>(t * 8 + i + 1), 2);
      }
    });
  }
  // Each thread writes only its own elements of ids; the joins make those writes visible here.
  for (auto& thread : threads) thread.join();
  // Eight hosts of five: 40 admitted, 24 refused, every id once.
  EXPECT_EQ(refused.load(), 24);
  std::set<uint32_t> distinct(ids.begin(), ids.end());
  distinct.erase(0);
  EXPECT_EQ(distinct.size(), 40u);
  // With 40 distinct ids and 40 as the largest, the ids are exactly 1 to 40: concurrent refusals
  // skipped none.
  EXPECT_EQ(*distinct.rbegin(), 40u);
}

// A child process that waits until it is killed.
pid_t startSleeper() {
  const pid_t child = fork();
  if (child == 0) {
    // pause returns only if a signal handler runs; SIGKILL ends the child here. _exit keeps the
    // child from running the test framework's exit handlers.
    pause();
    _exit(0);
  }
  // fork gives -1 on failure, which the callers' ASSERT_GT catches.
  return child;
}

TEST(ProcessLiveness, GoneWhenEndedMissingOrRecycled) {
  const pid_t child = startSleeper();
  ASSERT_GT(child, 0);
  const uint64_t started = processStartTime(static_cast<uint32_t>(child));
  EXPECT_NE(started, 0u);
  // A start time of 0 means unknown and never counts as gone.
  EXPECT_FALSE(isProcessGone(static_cast<uint32_t>(child), started));
  EXPECT_FALSE(isProcessGone(static_cast<uint32_t>(child), 0)) << "start time not known";
  // A mismatched start time counts as the process ID having been recycled.
  EXPECT_TRUE(isProcessGone(static_cast<uint32_t>(child), started + 1))
      << "the id now belongs to another process";

  ASSERT_EQ(kill(child, SIGKILL), 0);
  // Killed but not yet reaped: a zombie has ended.
  siginfo_t info{};
  // WNOWAIT waits for the exit without reaping, so the child is still a zombie for the next check.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_TRUE(isProcessGone(static_cast<uint32_t>(child), started));
  // Reaping removes the entry, so the check after it covers "no such process".
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(isProcessGone(static_cast<uint32_t>(child), started)) << "reaped: no such process";

  EXPECT_FALSE(isProcessGone(static_cast<uint32_t>(getpid()), processStartTime(getpid())));
  // pid 1 belongs to another user in an unprivileged run, and it must still count as alive.
  EXPECT_FALSE(isProcessGone(1, 0)) << "a process of another user is alive";
  EXPECT_FALSE(isProcessGone(0, 0)) << "an id that names no process table entry is not known";
}

TEST(ProcessLiveness, TheProcessRegistrarEvictsAKilledClient) {
  // Default-constructed, so liveness comes from the real process table rather than a test
  // callback.
  ClientRegistrar registrar;  // the process table decides
  std::vector<pid_t> children;
  for (int i = 0; i < 5; ++i) {
    children.push_back(startSleeper());
    uint32_t stolen = 0;
    registrar.registerClient("pipe", 1, static_cast<uint32_t>(children.back()), kHostFull, stolen);
  }
  const pid_t sixth = startSleeper();
  uint32_t stolen = 0;
  // All five sleepers are alive, so the sixth is refused.
  EXPECT_EQ(codeOf([&] {
              registrar.registerClient("pipe", 1, static_cast<uint32_t>(sixth), kHostFull, stolen);
            }),
            kHostFull);
  kill(children[2], SIGKILL);
  // Reaping the third child frees its record 3 for eviction.
  waitpid(children[2], nullptr, 0);
  // Id 6 again shows that the refusal took no id.
  EXPECT_EQ(registrar.registerClient("pipe", 1, static_cast<uint32_t>(sixth), kHostFull, stolen),
            6u);
  EXPECT_EQ(stolen, 3u);
  children.push_back(sixth);
  // Ends every sleeper so none outlives the test.
  for (pid_t child : children) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

}  // namespace
}  // namespace hsdig::server
