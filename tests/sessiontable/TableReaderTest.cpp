// The read-only reader of the table: it sees what the table's own lock
// would keep, and changes no file, lock or folder while doing so; and the
// clean-up at opening counts what it removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "FolderState.h"
#include "TablePlace.h"
#include "session/SessionInformationManager.h"
#include "session/SessionTableReader.h"

namespace hsdig::sessiontable {
namespace {

using test::folderState;
using test::resource;
using test::TablePlace;

// An entry of some other process; pid 1 lives as long as the machine, and
// this start time is not its, so the owner counts as ended.
SessionInfoView foreignEntry(uint64_t handle, uint8_t id, const std::string& description) {
  SessionInfoView entry;
  entry.resourceId = resource(id);
  entry.key = OwnerKey{handle, ProcessIdentity{1, 12345}};
  entry.behavior = static_cast<uint32_t>(AutoCloseBehavior::SameProcess);
  entry.sessionKind = 3;
  entry.accessMask = 0x30;
  entry.priority = -4;
  entry.description = description;
  entry.details = "details";
  return entry;
}

// Writes through a bare SessionInformationTable rather than the manager, so the entry keeps the
// foreign owner key given to it. The unlock is conditional because a failed lock leaves the table
// unlocked, and the ASSERT at the end only returns from this helper, not from the test.
void addRaw(const TablePlace& place, const SessionInfoView& entry) {
  Status status;
  GrowableSharedMemory memory(place.place(), kBaseName, status);
  SessionInformationTable table(memory, status);
  table.lock(status);
  table.add(entry, status);
  if (table.isLocked()) table.unlock();
  ASSERT_EQ(status.code(), 0);
}

SessionTableSnapshot read(const TablePlace& place, Status& status) {
  return readSessionTable(place.place(), kBaseName, status);
}

// Reading a place where no table was ever made must report nothing and leave the folder exactly as
// it was, with neither the shm nor the lock folder created.
TEST(TableReader, NoTableIsNoEntryAndCreatesNothing) {
  TablePlace place;
  const auto before = folderState(place.root());
  Status status;
  const auto snapshot = read(place, status);
  EXPECT_EQ(status.code(), 0);
  EXPECT_TRUE(snapshot.failure.empty());
  EXPECT_FALSE(snapshot.inUse);
  EXPECT_TRUE(snapshot.entries.empty());
  EXPECT_EQ(folderState(place.root()), before);
  EXPECT_FALSE(std::filesystem::exists(place.root() + "/shm"));
  EXPECT_FALSE(std::filesystem::exists(place.root() + "/lock"));
}

// The TableObjects stay open for the whole read, which is what makes the snapshot report the table
// as in use.
TEST(TableReader, SeesEveryEntryOfATableInUseWithoutChangingIt) {
  test::TableObjects objects;
  ASSERT_EQ(objects.status.code(), 0);
  // Added first, so this entry sits at offset 0 and its length fixes where the second begins.
  addRaw(objects.place, foreignEntry(7, 30, "first"));
  Status status;
  objects.manager().lock(status);
  objects.manager().addSession(resource(31), 9, kNoCloseHandle, AutoCloseBehavior::Never, 0,
                               kAllAccess, 64, 2, {}, "mine", "", status);
  objects.manager().unlock();
  ASSERT_EQ(status.code(), 0);

  const auto before = folderState(objects.place.root());
  const auto snapshot = read(objects.place, status);
  EXPECT_EQ(status.code(), 0);
  EXPECT_TRUE(snapshot.inUse);
  EXPECT_EQ(snapshot.damagedBytes, 0u);
  ASSERT_EQ(snapshot.entries.size(), 2u);
  const SessionInfoView& first = snapshot.entries[0];
  EXPECT_EQ(first.offset, 0u);
  // 112 fixed bytes, plus "first" with its terminator (6), plus "details" with its terminator (8),
  // gives 126.
  EXPECT_EQ(first.length, 126u);
  EXPECT_EQ(first.resourceId, resource(30));
  EXPECT_EQ(first.key.sessionHandle, 7u);
  EXPECT_EQ(first.key.owner.processId, 1);
  EXPECT_EQ(first.key.owner.creationTime, 12345u);
  // Matches the SameProcess behaviour that foreignEntry stores.
  EXPECT_EQ(first.behavior, 1u);
  EXPECT_EQ(first.sessionKind, 3u);
  EXPECT_EQ(first.accessMask, 0x30u);
  EXPECT_EQ(first.priority, -4);
  EXPECT_EQ(first.description, "first");
  EXPECT_EQ(first.details, "details");
  const SessionInfoView& second = snapshot.entries[1];
  // The entries lie back to back, so the second starts where the first's 126 bytes end.
  EXPECT_EQ(second.offset, 126u);
  EXPECT_EQ(second.key.sessionHandle, 9u);
  EXPECT_EQ(second.key.owner.processId, ::getpid());
  EXPECT_EQ(second.description, "mine");
  // The dead owner's entry is shown, not removed, and nothing else moved.
  EXPECT_EQ(folderState(objects.place.root()), before);
}

TEST(TableReader, ATableNobodyHoldsIsEmpty) {
  TablePlace place;
  {
    Status status;
    // These objects are destroyed at the end of this block, so afterwards no process has the table
    // open.
    SessionInformationObjects objects(place.place(), kBaseName, status);
    ASSERT_EQ(status.code(), 0);
    objects.manager()->lock(status);
    objects.manager()->addSession(resource(32), 4, kNoCloseHandle, AutoCloseBehavior::Never, 0,
                                  kAllAccess, 64, 0, {}, "left behind", "", status);
    objects.manager()->unlock();
    ASSERT_EQ(status.code(), 0);
  }
  // The entry is still in the file; no process has the table open.
  const std::string contents =
      place.root() + "/shm/hsdigRemoteSessionInformationGrowableSharedMemoryContents4096";
  const auto files = folderState(place.root());
  // folderState keys its files by path relative to the root, so the root prefix is stripped from
  // the path.
  ASSERT_EQ(files.count(contents.substr(place.root().size())), 1u);
  // A non-zero used-bytes word shows that the entry outlived its objects in the file.
  EXPECT_NE(files.at(contents.substr(place.root().size())).bytes.substr(0, 4),
            std::string(4, '\0'));
  Status status;
  const auto snapshot = read(place, status);
  EXPECT_EQ(status.code(), 0);
  EXPECT_FALSE(snapshot.inUse);
  EXPECT_TRUE(snapshot.entries.empty());
  EXPECT_EQ(folderState(place.root()), files);
}

TEST(TableReader, CountsDamageWithoutDroppingIt) {
  test::TableObjects objects;
  ASSERT_EQ(objects.status.code(), 0);
  addRaw(objects.place, foreignEntry(1, 33, "kept"));     // 112 + 5 + 8 = 125 bytes
  addRaw(objects.place, foreignEntry(2, 34, "damaged"));  // 112 + 8 + 8 = 128 bytes
  const std::string contents =
      objects.place.root() + "/shm/hsdigRemoteSessionInformationGrowableSharedMemoryContents4096";
  {
    // The second entry's length word zeroed, as a process killed half way
    // through a write could leave it.
    const int fd = ::open(contents.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const char zeros[4] = {};
    // The contents begin with a 4-byte used word, followed by the 125-byte first entry, so the
    // second entry's length word is at 4 + 125.
    ASSERT_EQ(::pwrite(fd, zeros, 4, 4 + 125), 4);
    ::close(fd);
  }
  const auto before = folderState(objects.place.root());
  Status status;
  const auto snapshot = read(objects.place, status);
  EXPECT_EQ(status.code(), 0);
  EXPECT_TRUE(snapshot.failure.empty());
  ASSERT_EQ(snapshot.entries.size(), 1u);
  EXPECT_EQ(snapshot.entries[0].description, "kept");
  // The whole 128-byte second entry, which can no longer be walked, is counted as damage, and the
  // read still succeeds.
  EXPECT_EQ(snapshot.damagedBytes, 128u);
  EXPECT_EQ(folderState(objects.place.root()), before);

  // A used size beyond the contents: the excess counts as damage too.
  {
    const int fd = ::open(contents.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const uint32_t used = 5000;
    ASSERT_EQ(::pwrite(fd, &used, 4, 0), 4);
    ::close(fd);
  }
  // status is still 0 from the read above, so this check concerns only the second read.
  const auto beyond = read(objects.place, status);
  EXPECT_EQ(status.code(), 0);
  ASSERT_EQ(beyond.entries.size(), 1u);
  // 908 bytes past the 4092 the contents hold, 3967 after the first entry.
  EXPECT_EQ(beyond.damagedBytes, 4875u);
}

// The size file, not the contents, gets a value that growth cannot produce, and the whole read is
// expected to fail.
TEST(TableReader, ACorruptSizeWordFailsTheRead) {
  test::TableObjects objects;
  ASSERT_EQ(objects.status.code(), 0);
  addRaw(objects.place, foreignEntry(1, 35, "entry"));
  const std::string sizePath =
      objects.place.root() + "/shm/hsdigRemoteSessionInformationGrowableSharedMemorySize";
  const int fd = ::open(sizePath.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const uint32_t size = 5000;
  ASSERT_EQ(::pwrite(fd, &size, 4, 0), 4);
  ::close(fd);
  Status status;
  const auto snapshot = read(objects.place, status);
  // The expected code is cast to int32_t so that it compares equal to the signed value code()
  // returns.
  EXPECT_EQ(status.code(), static_cast<int32_t>(0xBFFA0013));
  EXPECT_EQ(snapshot.failure,
            "the session table is corrupt: the stored contents size 5000 is none that growth "
            "makes");
  EXPECT_TRUE(snapshot.entries.empty());
}

TEST(TableReader, RefusesAFifoInPlaceOfTheLockFile) {
  TablePlace place;
  // The lock folder is created first so that mkfifo can put the FIFO at the lock file's path.
  std::filesystem::create_directories(place.root() + "/lock");
  const std::string lockPath = place.root() + "/lock/hsdigRemoteSessionInformationMutex";
  ASSERT_EQ(::mkfifo(lockPath.c_str(), 0666), 0);
  Status status;
  const auto snapshot = read(place, status);
  EXPECT_EQ(status.code(), static_cast<int32_t>(0xBFFA0013));
  EXPECT_EQ(snapshot.failure,
            "the session table is corrupt: " + lockPath + " is not a regular file");
}

// The holder opened the table before any entry existed, so only the second opening finds the two
// entries whose pid-1 owner counts as ended.
TEST(TableCleanUp, CountsTheEntriesOfEndedOwnersItRemoves) {
  test::TableObjects holder;
  ASSERT_EQ(holder.status.code(), 0);
  addRaw(holder.place, foreignEntry(11, 36, "ended"));
  addRaw(holder.place, foreignEntry(12, 36, "ended too"));
  // Session handle 0 is kept by the clean-up, whoever its owner.
  addRaw(holder.place, foreignEntry(0, 37, "handle zero"));
  Status status;
  SessionInformationObjects second(holder.place.place(), kBaseName, status);
  ASSERT_EQ(status.code(), 0);
  EXPECT_EQ(second.manager()->removedAtOpen(), 2u);
  // The holder's count stays 0 because its clean-up ran before the entries were added.
  EXPECT_EQ(holder.objects.manager()->removedAtOpen(), 0u);
  const auto snapshot = read(holder.place, status);
  ASSERT_EQ(snapshot.entries.size(), 1u);
  EXPECT_EQ(snapshot.entries[0].description, "handle zero");
}

}  // namespace
}  // namespace hsdig::sessiontable
