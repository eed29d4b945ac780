// The table and its manager inside one process: corrupt contents survived,
// closing rules, descriptions, liveness, and threads sharing one manager.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <random>
#include <thread>

#include "TablePlace.h"
#include "errors/StatusCodes.h"
#include "platform/ProcessStat.h"
#include "session/SessionInformationManager.h"

namespace hsdig::sessiontable {
namespace {

using test::CapturedDiagnostics;
using test::TablePlace;

using test::resource;

// Kept in globals because the close function is a plain function pointer with no context. They are
// atomics because the thread test installs the function while eight threads run.
std::atomic<int> closeCalls{0};
std::atomic<uint32_t> lastClosed{0};
int32_t countingClose(uint32_t session) {
  ++closeCalls;
  lastClosed = session;
  return 0;
}

// Adds to TableObjects an add helper and a raw view of the entries.
struct Table : test::TableObjects {

  // Each call takes and releases the manager's lock around one addSession. A failed ASSERT here
  // only leaves this helper, not the calling test.
  void add(uint32_t handle, AutoCloseBehavior behavior, uint8_t id,
           uint64_t closeHandle = kNoCloseHandle, const std::string& description = "entry",
           int32_t priority = 0) {
    Status added;
    manager().lock(added);
    manager().addSession(resource(id), handle, closeHandle, behavior, 0, kAllAccess, 64, priority,
                         {}, description, "", added);
    manager().unlock();
    ASSERT_EQ(added.code(), 0);
  }
  // Every entry, read through a table of this test's own.
  std::vector<SessionInfoView> entries() {
    Status opened;
    GrowableSharedMemory memory(place.place(), kBaseName, opened);
    SessionInformationTable table(memory, opened);
    table.lock(opened);
    std::vector<SessionInfoView> all;
    for (auto entry = table.first(); entry; entry = table.next(*entry)) all.push_back(*entry);
    if (!opened.isError()) table.unlock();
    EXPECT_EQ(opened.code(), 0);
    return all;
  }
};

TEST(SessionTable, SurvivesCorruptContents) {
  struct Case {
    const char* name;
    // Damages the contents (the used-bytes word at 0, the entries from 4).
    void (*damage)(unsigned char* contents, std::size_t size);
    std::size_t entriesLeft;
  };
  const Case cases[] = {
      {"random bytes",
       [](unsigned char* c, std::size_t size) {
         // The fixed seed makes every run write the same bytes.
         std::mt19937 random(7);
         for (std::size_t i = 0; i < size; ++i) c[i] = static_cast<unsigned char>(random());
       },
       0},
      {"zero length of the second entry",
       [](unsigned char* c, std::size_t) {
         uint32_t first;
         std::memcpy(&first, c + 4, 4);
         // The first entry's own first word is its length, so 4 + first is where the second
         // entry's length word begins.
         std::memset(c + 4 + first, 0, 4);
       },
       1},
      {"length of the first entry past the end",
       [](unsigned char* c, std::size_t) { std::memcpy(c + 4, "\xff\xff\x00\x00", 4); }, 0},
      {"used bytes beyond the mapping",
       [](unsigned char* c, std::size_t) { std::memcpy(c, "\xff\xff\xff\xff", 4); }, 2},
      {"missing terminators",
       [](unsigned char* c, std::size_t) {
         uint32_t first;
         std::memcpy(&first, c + 4, 4);
         // The text after the first entry's 112 fixed bytes is overwritten, leaving none of its
         // strings terminated.
         std::memset(c + 4 + 112, 'A', first - 112);
       },
       0},
      {"removal cut short half way through moving the entries down",
       [](unsigned char* c, std::size_t) {
         uint32_t first, second;
         std::memcpy(&first, c + 4, 4);
         std::memcpy(&second, c + 4 + first, 4);
         // The first entry is 112 + 12 ("first entry" and its NUL) + 1 (empty details) = 125
         // bytes, and the second is 112 + 7 + 1 = 120. So the first 60 bytes of the second entry
         // land over the start of the first.
         std::memmove(c + 4, c + 4 + first, second / 2);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // It is declared before the Table so that it covers the table's whole life. Its constructor
    // clears the shared store, so each case sees only its own lines.
    CapturedDiagnostics diagnostics;
    Table table;
    ASSERT_EQ(table.status.code(), 0);
    table.add(1, AutoCloseBehavior::Never, 10, kNoCloseHandle, "first entry");
    table.add(2, AutoCloseBehavior::Never, 11, kNoCloseHandle, "second");
    {
      Status opened;
      GrowableSharedMemory memory(table.place.place(), kBaseName, opened);
      // The damage is done under the memory's lock, so it never races a table operation.
      memory.lock(opened);
      ASSERT_EQ(opened.code(), 0);
      c.damage(memory.data(), static_cast<std::size_t>(memory.size()));
      memory.unlock();
    }
    // This walk over the damaged contents is expected to emit the "session table:" diagnostic
    // checked below.
    const auto left = table.entries();
    EXPECT_EQ(left.size(), c.entriesLeft);
    bool reported = false;
    for (const auto& line : CapturedDiagnostics::lines()) {
      reported |= line.rfind("session table:", 0) == 0;
    }
    EXPECT_TRUE(reported);
    // The table stays usable: a new session goes in and out again.
    table.manager().setCloseFunction(&countingClose, table.status);
    table.add(3, AutoCloseBehavior::Never, 12);
    Status status;
    table.manager().lock(status);
    // Handle 3 holds resource 12 until removeSession, after which the same query must succeed.
    EXPECT_FALSE(table.manager().isResourceAvailable(resource(12), 0, kAllAccess, 0, status));
    table.manager().removeSession(3, status);
    EXPECT_TRUE(table.manager().isResourceAvailable(resource(12), 0, kAllAccess, 0, status));
    table.manager().unlock();
    EXPECT_EQ(status.code(), 0);
  }
}

TEST(SessionTable, RemovingCallsTheCloseFunctionUnlessMarkedClosed) {
  Table table;
  table.manager().setCloseFunction(&countingClose, table.status);
  table.add(5, AutoCloseBehavior::Never, 20, /*closeHandle=*/77);
  table.add(6, AutoCloseBehavior::Never, 20, /*closeHandle=*/78);
  // The counter is global and may carry counts from the set-up or from earlier tests, so it is
  // reset here.
  closeCalls = 0;
  Status status;
  table.manager().lock(status);
  table.manager().markClosed(5, status);
  table.manager().removeSession(5, status);
  EXPECT_EQ(closeCalls.load(), 0);
  table.manager().removeSession(6, status);
  EXPECT_EQ(closeCalls.load(), 1);
  // The close function receives the entry's close handle, 78, not its session handle, 6.
  EXPECT_EQ(lastClosed.load(), 78u);
  // A handle with no entry of this process does nothing.
  table.manager().removeSession(6, status);
  EXPECT_EQ(closeCalls.load(), 1);
  table.manager().unlock();
  EXPECT_EQ(status.code(), 0);
  EXPECT_TRUE(table.entries().empty());
}

TEST(SessionTable, CopiesDescriptionsWithinTheBuffer) {
  Table table;
  table.add(9, AutoCloseBehavior::Never, 30, kNoCloseHandle, "digitizer one");
  Status status;
  table.manager().lock(status);
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // A buffer size of 5 gets four characters and a terminator. The bytes past the size stay
  // untouched.
  table.manager().getDescription(9, 5, buffer, status);
  EXPECT_EQ(std::string(buffer, 8), std::string("digi\0###", 8));
  std::memset(buffer, '#', sizeof buffer);
  // Handle 10 has no entry, so the buffer is left as it was.
  table.manager().getDescription(10, 8, buffer, status);
  EXPECT_EQ(std::string(buffer, 8), "########");
  // Neither a size of zero nor a negative size writes anything.
  table.manager().getDescription(9, 0, buffer, status);
  table.manager().getDescription(9, -3, buffer, status);
  EXPECT_EQ(std::string(buffer, 8), "########");
  char big[32];
  // The description is plain ASCII, so converting it to ISO-8859-1 yields the same text.
  table.manager().getDescriptionAnsi(9, sizeof big, big, "ISO-8859-1", status);
  EXPECT_STREQ(big, "digitizer one");
  table.manager().unlock();
  EXPECT_EQ(status.code(), 0);
}

TEST(SessionTable, ReservationAgainstThisProcessesOwnSessions) {
  Table table;
  table.manager().setCloseFunction(&countingClose, table.status);
  table.add(1, AutoCloseBehavior::Never, 40);
  table.add(2, AutoCloseBehavior::SameProcess, 41, kNoCloseHandle, "same", /*priority=*/0);
  table.add(3, AutoCloseBehavior::SameProcess, 42, kNoCloseHandle, "high", /*priority=*/5);
  Status status;
  table.manager().lock(status);
  // Resource 40 is held with behaviour Never, so this reservation fails with the code passed in.
  table.manager().reserveResource(resource(40), status::kResourceReserved, 0, kAllAccess, 0,
                                  status);
  EXPECT_EQ(status.code(), status::kResourceReserved);
  // The status keeps the last error until it is reset, so it is reset between the checks.
  status.reset();
  // The SameProcess entry on 42 has priority 5, above the requested 0, so it is not taken over.
  table.manager().reserveResource(resource(42), status::kResourceReserved, 0, kAllAccess, 0,
                                  status);
  EXPECT_EQ(status.code(), status::kResourceReserved);
  status.reset();
  // Another kind, or a mask that does not intersect, does not conflict.
  EXPECT_TRUE(table.manager().isResourceAvailable(resource(40), 1, kAllAccess, 0, status));
  table.manager().reserveResource(resource(40), status::kResourceReserved, 0, 0, 0, status);
  EXPECT_EQ(status.code(), 0);
  // The close function leaves the entry in place, so the take-over gives up
  // after its restarts and reports the resource reserved instead of looping.
  closeCalls = 0;
  // The entry on 41 is SameProcess with priority 0, so the take-over is tried. Added with no close
  // handle, its session handle 2 reaches the close function.
  table.manager().reserveResource(resource(41), status::kResourceReserved, 0, kAllAccess, 0,
                                  status);
  EXPECT_EQ(status.code(), status::kResourceReserved);
  EXPECT_EQ(closeCalls.load(), kMaxTakeOverRestarts);
  EXPECT_EQ(lastClosed.load(), 2u);
  table.manager().unlock();
}

TEST(SharedPlace, FoldersAndFilesAreOpenToEveryUser) {
  EXPECT_EQ(SharedObjectPlace::machineWide().segmentPath("x"),
            "/dev/shm/Corvana/Shared Memory/lodge/shm/x");
  EXPECT_EQ(SharedObjectPlace::machineWide().lockPath("y"),
            "/dev/shm/Corvana/Shared Memory/lodge/lock/y");
  EXPECT_EQ(SharedObjectPlace::machineWide().semaphoreName("z"), "/z");

  TablePlace place;
  // A restrictive umask shows that the modes below are set explicitly rather than left to the
  // default. The previous umask is restored before the checks.
  const mode_t previous = ::umask(077);
  Status status;
  { GrowableSharedMemory memory(place.place(), kBaseName, status); }
  ::umask(previous);
  ASSERT_EQ(status.code(), 0);
  struct stat info {};
  for (const char* folder : {"/shm", "/lock"}) {
    ASSERT_EQ(::stat((place.root() + folder).c_str(), &info), 0);
    // 01777 makes the folders writable by every user, and the sticky bit keeps users from removing
    // each other's files.
    EXPECT_EQ(info.st_mode & 07777, 01777u) << folder;
  }
  ASSERT_EQ(
      ::stat((place.root() + "/shm/hsdigRemoteSessionInformationGrowableSharedMemorySize").c_str(),
             &info),
      0);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  ASSERT_EQ(::stat((place.root() + "/lock/hsdigRemoteSessionInformationMutex").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST(SessionTable, ResizeAboveFourGigabytesIsRefused) {
  TablePlace place;
  Status status;
  GrowableSharedMemory memory(place.place(), kBaseName, status);
  memory.lock(status);
  ASSERT_EQ(status.code(), 0);
  EXPECT_EQ(memory.size(), 4096u);
  // 0x100000000 is 2^32, one more than a 32-bit size can hold. The size must stay 4096 after the
  // refusal.
  memory.resize(0x100000000, status);
  EXPECT_EQ(status.code(), static_cast<int32_t>(0xBFFA0056));
  EXPECT_EQ(memory.size(), 4096u);
  memory.unlock();
}

TEST(SessionTable, AReusedProcessIdCountsAsDead) {
  Table table;
  // pid 1 lives for as long as the machine does; this start time is not its.
  SessionInfoView stale;
  stale.resourceId = resource(50);
  stale.key = OwnerKey{7, ProcessIdentity{1, 12345}};
  stale.behavior = static_cast<uint32_t>(AutoCloseBehavior::Never);
  stale.accessMask = kAllAccess;
  stale.description = "stale";
  {
    Status opened;
    GrowableSharedMemory memory(table.place.place(), kBaseName, opened);
    // Added through a bare table so that the entry keeps the stale owner key instead of this
    // process's.
    SessionInformationTable raw(memory, opened);
    raw.lock(opened);
    raw.add(stale, opened);
    raw.unlock();
    ASSERT_EQ(opened.code(), 0);
  }
  Status status;
  std::vector<uint64_t> kept;
  table.manager().lock(status);
  // The stale owner counts as dead, so none of its handles are kept.
  table.manager().collectLiveSessionsKeep(resource(50), kept, status);
  table.manager().unlock();
  EXPECT_TRUE(kept.empty());
  // Only looked at, not removed.
  EXPECT_EQ(table.entries().size(), 1u);
  table.manager().lock(status);
  // Unlike the lookup above, the reservation removes the dead owner's entry, so the table ends
  // empty.
  table.manager().reserveResource(resource(50), status::kResourceReserved, 0, kAllAccess, 0,
                                  status);
  table.manager().unlock();
  EXPECT_EQ(status.code(), 0);
  EXPECT_TRUE(table.entries().empty());
}

TEST(ProcessLiveness, FollowsTheDecisionRule) {
  ProcessChecker checker;
  Status status;
  const ProcessIdentity self = checker.currentIdentity(status);
  ASSERT_EQ(status.code(), 0);
  EXPECT_EQ(self.processId, ::getpid());
  EXPECT_TRUE(checker.isAlive(self, status));
  // The same pid with a different start time is treated as a different, ended process.
  EXPECT_FALSE(checker.isAlive(ProcessIdentity{self.processId, self.creationTime + 1}, status));
  EXPECT_FALSE(checker.isAlive(ProcessIdentity{}, status));
  EXPECT_FALSE(checker.isAlive(ProcessIdentity{-5, 1}, status));

  // A zombie has ended: its exit is only not collected yet.
  const pid_t child = ::fork();
  // _exit skips atexit handlers and stdio flushing, so the child leaves the test framework's state
  // alone.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  siginfo_t info{};
  // WNOWAIT waits for the exit without reaping it, which leaves the child a zombie.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  const platform::ProcessStat zombie = platform::readProcessStat(child);
  ASSERT_EQ(zombie.found, platform::ProcessStat::Found::present);
  EXPECT_EQ(zombie.state, 'Z');
  const ProcessIdentity zombieIdentity{child, creationTimeFromTicks(zombie.startTicks)};
  EXPECT_FALSE(checker.isAlive(zombieIdentity, status));
  ::waitpid(child, nullptr, 0);
  // Reaped, it is absent.
  EXPECT_FALSE(checker.isAlive(zombieIdentity, status));
  EXPECT_EQ(status.code(), 0);
}

// Threads of one process share one manager: 8 threads x 50 add/remove
// cycles, each its own handles; the table ends empty and well formed.
TEST(SessionTableThreads, AddAndRemoveFromEightThreads) {
  Table table;
  table.manager().setCloseFunction(&countingClose, table.status);
  constexpr int kThreads = 8;
  constexpr int kCycles = 50;
  // The barrier releases all eight threads at once, so their lock, add and remove cycles overlap.
  std::barrier start(kThreads);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kCycles; ++i) {
        // The handles of different threads never collide: thread 0 uses 1000 to 1049, and thread 7
        // uses 8000 to 8049.
        const auto handle = static_cast<uint32_t>(1000 * (t + 1) + i);
        Status status;
        auto& manager = table.manager();
        manager.lock(status);
        manager.addSession(resource(60), handle, kNoCloseHandle,
                           i % 3 == 0 ? AutoCloseBehavior::AnyProcess : AutoCloseBehavior::Never, 0,
                           kAllAccess, 64, 0, {}, "thread", "", status);
        char buffer[16] = {};
        manager.getDescription(handle, sizeof buffer, buffer, status);
        if (std::string(buffer) != "thread") ++failures;
        manager.removeSession(handle, status);
        manager.unlock();
        if (status.isError()) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_TRUE(table.entries().empty());
  // No named semaphore with this place's prefix may remain in /dev/shm after the threads finish.
  EXPECT_TRUE(table.place.semaphores().empty());
}

}  // namespace
}  // namespace hsdig::sessiontable
