// The machine-wide table of open sessions, in a GrowableSharedMemory:
//     0 u32  number of bytes of entries that follow
//     4      the entries back to back (SessionInfoEntry.h)
//
// Every read or change happens with the table locked (the lock is
// recursive per thread; other processes wait on the file lock). Locking
// checks the whole table first: a used-bytes word beyond the mapping, or an
// entry that is not well formed, ends the table there. The bytes from that
// point are dropped with a diagnostic line, so a process that died half way
// through a change, or one that wrote garbage, costs at most the entries
// after the damage and never a crash, an endless walk or a read past the
// mapping.
//
// Changes are ordered so that a process killed in the middle leaves a table
// the next process can read:
// - add writes the entry past the used bytes, then stores the new used size
//   in one aligned 4-byte store; before that store the entry is not there.
// - remove first shortens the used size to the removed entry's offset, then
//   moves the following entries down, then stores the final size. Killed in
//   between, the table ends at the removed entry: the entries that followed
//   it are lost, the table stays well formed.
#pragma once

#include <optional>

#include "session/GrowableSharedMemory.h"
#include "session/LockableInterface.h"
#include "session/SessionInfoEntry.h"

namespace hsdig::sessiontable {

// The contents size a table with `usedBytes` of entries needs for one more
// entry of `entryLength` bytes; above 0xFFFFFFFF it sets 0xBFFA0013 with the
// elaboration "Oversized session information table data section" and
// answers 0.
uint64_t contentsSizeForAdd(uint64_t usedBytes, uint64_t entryLength, Status& status);

class SessionInformationTable : public LockableInterface {
 public:
  // With the table locked, makes sure the contents hold at least the
  // used-bytes word.
  SessionInformationTable(GrowableSharedMemory& memory, Status& status);

  void lock(Status& status) override;
  void unlock() override { memory_.unlock(); }
  bool isLocked() const override { return memory_.isLocked(); }
  MutexCrossProcess& mutex() noexcept { return memory_.mutex(); }
  int releaseFully() { return memory_.releaseFully(); }
  void reacquire(int depth, Status& status);

  // The rest needs the table locked by the calling thread.

  uint32_t usedBytes() const;
  // The entry at `offset` (0: the first), or nullopt at the end of the table
  // or where the bytes are not an entry. Advance by the entry's length.
  std::optional<SessionInfoView> entryAt(uint32_t offset) const;
  std::optional<SessionInfoView> first() const { return entryAt(0); }
  std::optional<SessionInfoView> next(const SessionInfoView& view) const {
    return entryAt(view.offset + view.length);
  }

  void add(const SessionInfoView& entry, Status& status);
  // Removes the entry at `offset`; nothing when no entry starts there.
  void remove(uint32_t offset);
  void setCloseHandle(uint32_t offset, uint64_t closeHandle);

  // Drops whatever is not a well-formed sequence of entries; answers the
  // number of bytes dropped. lock() calls it.
  uint64_t sanitize();

 private:
  void storeUsed(uint32_t used);

  GrowableSharedMemory& memory_;
};

}  // namespace hsdig::sessiontable
