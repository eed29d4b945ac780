// The table between real processes: reservation against another process's
// sessions, take-over through the owner's waiting thread, growth seen by
// another process, owners killed at any moment, and eight processes at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "TablePlace.h"
#include "errors/StatusCodes.h"
#include "platform/FileLock.h"
#include "session/SessionInformationManager.h"

namespace hsdig::sessiontable {
namespace {

using test::Peer;
using test::TablePlace;

using test::resource;

// Drives the session table from several real processes. This test process works through a Table,
// the shared objects plus its reserve and entries helpers, while Peer children run commands such
// as hold, reserve, grow, lockspin, chaos and churn against the same place. Each test waits for a
// peer's "ready" or other line before acting, so the peer's session or lock is in place, then ends
// the peer by closing its input or killing it. The tests then check that no entries remain, that
// the lock file can be taken, or that the pairing semaphores are gone.
int32_t noClose(uint32_t) {
  return 0;
}

struct Table : test::TableObjects {

  // Tries to reserve resource(id) for this process under the table lock and returns the status
  // code, 0 when granted. Unlocking comes before the return, so a refusal does not leave the lock
  // held.
  int32_t reserve(uint8_t id, int32_t priority) {
    Status reserved;
    manager().lock(reserved);
    manager().reserveResource(resource(id), status::kResourceReserved, 0, kAllAccess, priority,
                              reserved);
    manager().unlock();
    return reserved.code();
  }
  std::vector<SessionInfoView> entries() {
    Status opened;
    // Opens its own memory and table objects, as another process would, so it reads what the
    // shared files hold right now.
    GrowableSharedMemory memory(place.place(), kBaseName, opened);
    SessionInformationTable table(memory, opened);
    table.lock(opened);
    std::vector<SessionInfoView> all;
    // first() and next() stop at the first entry that does not decode, so the length sum below
    // shows whether the walk ended early.
    for (auto entry = table.first(); entry; entry = table.next(*entry)) all.push_back(*entry);
    // Walking ends exactly at the used size: nothing undecodable is left.
    uint64_t walked = 0;
    for (const auto& entry : all) walked += entry.length;
    // Unlocks only when the open and lock succeeded; the final EXPECT reports any failure to open
    // or lock.
    if (!opened.isError()) {
      EXPECT_EQ(walked, table.usedBytes());
      table.unlock();
    }
    EXPECT_EQ(opened.code(), 0);
    return all;
  }
};

std::string peerArg(int value) {
  return std::to_string(value);
}

TEST(CrossProcessReservation, NeverAndSameProcessAreRefusedToAnotherProcess) {
  for (const auto behavior : {AutoCloseBehavior::Never, AutoCloseBehavior::SameProcess}) {
    SCOPED_TRACE(static_cast<int>(behavior));
    Table table;
    ASSERT_EQ(table.status.code(), 0);
    // The hold arguments are the resource, the behavior as a number, the priority and the session,
    // in the order of the other hold calls.
    Peer owner(table.place, {"hold", "70", peerArg(static_cast<int>(behavior)), "0", "1"});
    ASSERT_EQ(owner.readLine(), "ready");
    // Refused at priority 0 and at 100 alike, so for these two behaviors the priority makes no
    // difference.
    EXPECT_EQ(table.reserve(70, 0), -1074118610);
    EXPECT_EQ(table.reserve(70, 100), -1074118610);
    // Another process reserving sees the same.
    Peer second(table.place, {"reserve", "70", "0"});
    EXPECT_EQ(second.readLine(), "status -1074118610");
    EXPECT_EQ(second.wait(), 0);
    // Closing the peer's input lets it end on its own and remove its session.
    owner.closeInput();
    EXPECT_EQ(owner.wait(), 0);
    // Once the owner has ended, the reservation succeeds, and as the check below shows it adds no
    // entry.
    EXPECT_EQ(table.reserve(70, 0), 0);
    EXPECT_TRUE(table.entries().empty());
  }
}

TEST(CrossProcessReservation, AnyProcessWithEqualPriorityIsClosedByTheOwnersThread) {
  Table table;
  // noClose returns 0 for any handle it is given.
  table.manager().setCloseFunction(&noClose, table.status);
  Peer owner(table.place, {"hold", "71", "2", "0", "5"});
  ASSERT_EQ(owner.readLine(), "ready");
  // The owner's AnyProcess session comes with two pairing semaphores.
  EXPECT_EQ(table.place.semaphores().size(), 2u);
  // With equal priority the reservation succeeds, and the owner's waiting thread closes its
  // session 5, as its "closed 5" line shows.
  EXPECT_EQ(table.reserve(71, 0), 0);
  EXPECT_EQ(owner.readLine(), "closed 5");
  EXPECT_EQ(owner.wait(), 0);
  EXPECT_TRUE(table.entries().empty());
  // The owner removed its pairing when it ended.
  EXPECT_TRUE(table.place.semaphores().empty());
  // The second open goes on: its own session goes in.
  Status status;
  table.manager().lock(status);
  table.manager().addSession(resource(71), 1, kNoCloseHandle, AutoCloseBehavior::Never, 0,
                             kAllAccess, 64, 0, {}, "second", "", status);
  EXPECT_TRUE(table.manager().hasLiveSession(resource(71), status));
  table.manager().removeSession(1, status);
  table.manager().unlock();
  EXPECT_EQ(status.code(), 0);
}

TEST(CrossProcessReservation, AHigherPriorityOnTheOwnersEntryRefuses) {
  Table table;
  Peer owner(table.place, {"hold", "72", "2", "5", "6"});
  ASSERT_EQ(owner.readLine(), "ready");
  // The owner's priority of 5 is above both 0 and 4, so both reservations are refused.
  EXPECT_EQ(table.reserve(72, 0), -1074118610);
  EXPECT_EQ(table.reserve(72, 4), -1074118610);
  Status status;
  table.manager().lock(status);
  // The refused reservations leave the owner's session live and matching, with its full access
  // mask.
  EXPECT_TRUE(table.manager().hasMatchingSession(resource(72), AutoCloseBehavior::AnyProcess, 0, 1,
                                                 status));
  std::vector<uint64_t> masks;
  table.manager().collectLiveSessions(resource(72), masks, status);
  table.manager().unlock();
  EXPECT_EQ(masks, std::vector<uint64_t>{kAllAccess});
  owner.closeInput();
  EXPECT_EQ(owner.wait(), 0);
  EXPECT_TRUE(table.place.semaphores().empty());
}

TEST(CrossProcessGrowth, AnotherProcessSeesTheGrownTableAtItsNextLock) {
  TablePlace place;
  Status status;
  GrowableSharedMemory memory(place.place(), kBaseName, status);
  SessionInformationTable table(memory, status);
  table.lock(status);
  ASSERT_EQ(status.code(), 0);
  // A new table starts at 4096 bytes.
  EXPECT_EQ(memory.size(), 4096u);
  table.unlock();

  // The peer adds five entries, which grows the contents to 8192 bytes, and keeps them until its
  // input closes.
  Peer grower(place, {"grow", "5"});
  ASSERT_EQ(grower.readLine(), "ready");
  // This process's memory object only picks up the new size when it next locks.
  table.lock(status);
  ASSERT_EQ(status.code(), 0);
  EXPECT_EQ(memory.size(), 8192u);
  int count = 0;
  for (auto entry = table.first(); entry; entry = table.next(*entry)) ++count;
  EXPECT_EQ(count, 5);
  table.unlock();
  EXPECT_TRUE(std::filesystem::exists(
      place.root() + "/shm/hsdigRemoteSessionInformationGrowableSharedMemoryContents8192"));
  grower.closeInput();
  EXPECT_EQ(grower.wait(), 0);
  // After the grower has ended, its five entries are gone.
  table.lock(status);
  EXPECT_EQ(table.usedBytes(), 0u);
  table.unlock();
}

int killRounds() {
  // The full run: HSDIG_SESSION_KILL_ROUNDS=100 (read by this test program
  // only, never by the library).
  const char* text = std::getenv("HSDIG_SESSION_KILL_ROUNDS");
  // atoi yields 0 for a missing or non-numeric value, and any count of 0 or below falls back to 20
  // rounds.
  const int rounds = text != nullptr ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : 20;
}

bool lockFileIsFree(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // A non-waiting exclusive lock succeeds only when no other open file description holds a lock on
  // the file.
  const bool free =
      platform::lockWholeFile(fd, platform::FileLockKind::exclusive, /*wait=*/false) == 0;
  ::close(fd);
  return free;
}

TEST(DeadOwners, OwnersKilledAtAnyMomentLeaveAUsableTable) {
  test::CapturedDiagnostics diagnostics;
  Table table;
  table.manager().setCloseFunction(&noClose, table.status);
  const int rounds = killRounds();
  // A fixed seed repeats the same kill moments from run to run; each sleep lasts from 0 to 19999
  // microseconds.
  std::mt19937 random(20261207);
  int killedHoldingTheLock = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    pid_t dead = -1;
    {
      // Rounds 0, 4, 8 and so on kill a peer that spins while holding the table lock.
      if (round % 4 == 0) {
        Peer spinner(table.place, {"lockspin"});
        ASSERT_EQ(spinner.readLine(), "locked");
        dead = spinner.pid();
        spinner.kill();
        spinner.wait();
        ++killedHoldingTheLock;
      } else {
        Peer chaos(table.place, {"chaos", peerArg(round)});
        ASSERT_EQ(chaos.readLine(), "ready");
        // A random moment inside its loop of adds, removes and reservations,
        // most of which it spends holding the table lock.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        dead = chaos.pid();
        chaos.kill();
        chaos.wait();
      }
    }
    // A killed process must not leave the table lock taken.
    EXPECT_TRUE(lockFileIsFree(table.place.root() + "/lock/hsdigRemoteSessionInformationMutex"));
    // Reservations at priority 0 of three fixed resources must all succeed after every kill, and
    // no entry of the dead pid may remain.
    for (uint8_t id : {100, 101, 102}) EXPECT_EQ(table.reserve(id, 0), 0) << int(id);
    for (const auto& entry : table.entries()) EXPECT_NE(entry.key.owner.processId, dead);
  }
  EXPECT_TRUE(table.entries().empty());
  EXPECT_TRUE(lockFileIsFree(table.place.root() + "/lock/hsdigRemoteSessionInformationMutex"));
  // Changes are ordered so that a kill never leaves damage to drop: the
  // checks at every lock found nothing to repair.
  for (const auto& line : test::CapturedDiagnostics::lines()) {
    EXPECT_EQ(line.find("session table: dropping"), std::string::npos) << line;
    EXPECT_EQ(line.find("session table: used size"), std::string::npos) << line;
  }
  // The next process that opens the table sweeps the pairing objects of
  // owners killed between arming a pairing and adding its entry.
  const std::size_t leftBeforeSweep = table.place.semaphores().size();
  {
    Status status;
    SessionInformationObjects next(table.place.place(), kBaseName, status);
    EXPECT_EQ(status.code(), 0);
  }
  EXPECT_TRUE(table.place.semaphores().empty());
  std::cout << "kill rounds: " << rounds << " (" << killedHoldingTheLock
            << " while holding the table lock); semaphores swept at the end: " << leftBeforeSweep
            << "\n";
  RecordProperty("kill_rounds", rounds);
}

TEST(ManyProcesses, EightProcessesAddAndRemoveAtOnce) {
  Table table;
  std::vector<std::unique_ptr<Peer>> peers;
  // All eight peers start before any is waited for, each with 50 and its own value from 1000 to
  // 8000.
  for (int p = 0; p < 8; ++p) {
    peers.push_back(std::make_unique<Peer>(
        table.place, std::vector<std::string>{"churn", "50", peerArg(1000 * (p + 1))}));
  }
  for (auto& peer : peers) {
    const int status = peer->wait();
    // wait() returns the raw status here, so exit code 0 is checked through the wait macros.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_TRUE(table.entries().empty());
  EXPECT_TRUE(lockFileIsFree(table.place.root() + "/lock/hsdigRemoteSessionInformationMutex"));
}

}  // namespace
}  // namespace hsdig::sessiontable
