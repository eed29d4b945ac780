/*
 * Stores session entries back to back in growable shared memory behind a 4-byte used-size word,
 * and keeps that word consistent with the bytes even when a writer dies mid-change. add() writes
 * the entry bytes first and publishes the larger size last. remove() shrinks the size before
 * moving bytes. Every lock and reacquire runs sanitize(), which cuts the table at the first bytes
 * that do not decode. Offsets from entryAt() count from just after the header.
 */
#include "session/SessionInformationTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "platform/Diagnostic.h"

namespace hsdig::sessiontable {

namespace {

constexpr uint64_t kHeaderSize = 4;

}  // namespace

// Each operand is also compared alone, so an oversized length is refused whatever the sum. For
// example, used 1000 plus entry 130 needs 1134 bytes, header included. The elaboration is added
// only when set() reports that it took.
uint64_t contentsSizeForAdd(uint64_t usedBytes, uint64_t entryLength, Status& status) {
  const uint64_t needed = kHeaderSize + usedBytes + entryLength;
  if (entryLength > kMaxContentsSize || usedBytes > kMaxContentsSize || needed > kMaxContentsSize) {
    if (status.set(status::kValueNotSupported)) {
      description::addElaboration(status, "Oversized session information table data section");
    }
    return 0;
  }
  return needed;
}

SessionInformationTable::SessionInformationTable(GrowableSharedMemory& memory, Status& status)
    : memory_(memory) {
  if (status.isError()) return;
  memory_.lock(status);
  if (status.isError()) return;
  // Only a memory smaller than the header is grown and zeroed. A table that already exists keeps
  // its used size.
  if (memory_.size() < kHeaderSize) {
    memory_.resize(kHeaderSize, status);
    if (!status.isError()) storeUsed(0);
  }
  memory_.unlock();
}

void SessionInformationTable::lock(Status& status) {
  if (status.isError()) return;
  memory_.lock(status);
  if (status.isError()) return;
  // Every lock checks the table again: another process may have changed it
  // since, and the walk costs little next to the file lock.
  sanitize();
}

// The used-bytes word is read and written as one aligned 4-byte access, so
// a process killed at any instruction leaves either the old or the new size.
void SessionInformationTable::reacquire(int depth, Status& status) {
  if (depth <= 0) return;
  memory_.reacquire(depth, status);
  if (memory_.mutex().heldByCaller()) sanitize();
}

uint32_t SessionInformationTable::usedBytes() const {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(memory_.data()))
      .load(std::memory_order_acquire);
}

void SessionInformationTable::storeUsed(uint32_t used) {
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(memory_.data()))
      .store(used, std::memory_order_release);
}

uint64_t SessionInformationTable::sanitize() {
  // Used sizes beyond the mapping are clamped first. For example, capacity 500 with used 620 drops
  // 120 bytes. The walk then cuts everything from the first entry that fails to decode, and the
  // word is rewritten only when something was dropped.
  const uint64_t capacity = memory_.size() - kHeaderSize;
  uint64_t used = usedBytes();
  uint64_t dropped = 0;
  if (used > capacity) {
    platform::reportLine(("session table: used size " + std::to_string(used) +
                          " exceeds the mapped " + std::to_string(capacity) + " bytes")
                             .c_str());
    dropped = used - capacity;
    used = capacity;
  }
  uint64_t offset = 0;
  while (offset < used) {
    const auto entry = decodeEntry(memory_.data() + kHeaderSize + offset, used - offset);
    if (!entry) {
      platform::reportLine(("session table: dropping " + std::to_string(used - offset) +
                            " bytes that are no entry at offset " + std::to_string(offset))
                               .c_str());
      dropped += used - offset;
      used = offset;
      break;
    }
    offset += entry->length;
  }
  if (dropped != 0) storeUsed(static_cast<uint32_t>(used));
  return dropped;
}

std::optional<SessionInfoView> SessionInformationTable::entryAt(uint32_t offset) const {
  // Clamping to the mapped capacity and handing decodeEntry only the bytes up to the used size
  // keep a decoded entry inside the table. An offset at or past the end gives nullopt, which ends
  // every scan.
  const uint64_t used = std::min<uint64_t>(usedBytes(), memory_.size() - kHeaderSize);
  if (offset >= used) return std::nullopt;
  auto entry = decodeEntry(memory_.data() + kHeaderSize + offset, used - offset);
  if (entry) entry->offset = offset;
  return entry;
}

void SessionInformationTable::add(const SessionInfoView& entry, Status& status) {
  if (status.isError()) return;
  const uint64_t length = entry.encodedLength();
  const uint32_t used = usedBytes();
  const uint64_t needed = contentsSizeForAdd(used, length, status);
  if (status.isError()) return;
  memory_.resize(needed, status);
  if (status.isError()) return;
  const std::vector<uint8_t> bytes = encodeEntry(entry);
  // The new bytes lie beyond the published size until storeUsed runs, so a writer that dies before
  // then leaves the old table intact.
  std::memcpy(memory_.data() + kHeaderSize + used, bytes.data(), bytes.size());
  storeUsed(static_cast<uint32_t>(used + bytes.size()));
}

void SessionInformationTable::remove(uint32_t offset) {
  const auto entry = entryAt(offset);
  if (!entry) return;
  const uint32_t used = usedBytes();
  const uint32_t tail = offset + entry->length;
  // While the tail moves, the used size covers only the entries before the removed one. For
  // example, used 300 with an entry at 100 of length 120 stores 100, moves 80 bytes from 220 to
  // 100, then stores 180.
  storeUsed(offset);
  unsigned char* entries = memory_.data() + kHeaderSize;
  std::memmove(entries + offset, entries + tail, used - tail);
  storeUsed(used - entry->length);
}

void SessionInformationTable::setCloseHandle(uint32_t offset, uint64_t closeHandle) {
  if (!entryAt(offset)) return;
  // Byte 48 of an entry is its closeHandle field. Only those 8 bytes change, so the entry's length
  // and offsets stay valid.
  std::memcpy(memory_.data() + kHeaderSize + offset + 48, &closeHandle, sizeof closeHandle);
}

}  // namespace hsdig::sessiontable
