/*
 * Implements the growable session table. A 4-byte size word names the current contents segment,
 * and every lock maps that segment if another process has grown the table. Each path that finds an
 * unusable size word writes a valid size back, so later readers recover.
 */
#include "session/GrowableSharedMemory.h"

#include <bit>
#include <cstring>

#include "errors/StatusCodes.h"
#include "platform/Diagnostic.h"

namespace hsdig::sessiontable {

// The size word is copied in native byte order, and other processes read it in place, so
// little-endian order is required.
static_assert(std::endian::native == std::endian::little,
              "the shared table is little-endian and read in place");

bool isGrownContentsSize(uint64_t size) {
  return size >= kInitialContentsSize && size <= kMaxContentsSize &&
         (std::has_single_bit(size) || size == kMaxContentsSize);
}

uint64_t grownContentsSize(uint64_t requested) {
  if (requested <= kInitialContentsSize) return kInitialContentsSize;
  // Above 2^31, the next power of two would be 2^32, which does not fit in the 32-bit size word,
  // so the cap is used. For example, 5000 grows to 8192, and 3,000,000,000 grows to 0xFFFFFFFF.
  if (requested > (uint64_t{1} << 31)) return kMaxContentsSize;
  return std::bit_ceil(requested);
}

GrowableSharedMemory::GrowableSharedMemory(const SharedObjectPlace& place,
                                           const std::string& baseName, Status& status)
    : place_(place), baseName_(baseName), mutex_(place, baseName + "Mutex", status) {
  if (status.isError()) return;
  mutex_.lock(status);
  if (status.isError()) return;
  const bool first = sizeSegment_.open(place_, baseName_ + "GrowableSharedMemorySize", 4, status);
  if (!status.isError()) {
    uint64_t size = first ? kInitialContentsSize : storedSize();
    if (!isGrownContentsSize(size)) {
      platform::reportLine(("session table: stored contents size " + std::to_string(size) +
                            " is corrupt; starting a fresh table")
                               .c_str());
      size = kInitialContentsSize;
    }
    contents_.open(place_, contentsName(size), size, status);
    // Zeroes the segment and rewrites the word when this process created the size segment or
    // replaced a corrupt stored size.
    if (!status.isError() && (first || size != storedSize())) {
      std::memset(contents_.data(), 0, contents_.size());
      storeSize(static_cast<uint32_t>(size));
    }
  }
  mutex_.unlock();
}

std::string GrowableSharedMemory::contentsName(uint64_t size) const {
  return baseName_ + "GrowableSharedMemoryContents" + std::to_string(size);
}

uint32_t GrowableSharedMemory::storedSize() const {
  uint32_t size = 0;
  std::memcpy(&size, sizeSegment_.data(), sizeof size);
  return size;
}

void GrowableSharedMemory::storeSize(uint32_t size) {
  std::memcpy(sizeSegment_.data(), &size, sizeof size);
}

void GrowableSharedMemory::lock(Status& status) {
  mutex_.lock(status);
  if (status.isError()) return;
  followGrowth(status);
}

void GrowableSharedMemory::reacquire(int depth, Status& status) {
  if (depth <= 0) return;
  mutex_.reacquire(depth, status);
  if (!mutex_.heldByCaller()) return;
  Status local;
  // Uses a local status, so a growth failure is reported only when the reacquire itself succeeded.
  followGrowth(local);
  if (local.isError() && !status.isError()) status.assign(local);
}

void GrowableSharedMemory::followGrowth(Status& status) {
  if (!sizeSegment_.valid()) {
    status.set(status::kOutOfResources);
    mutex_.unlock();
    return;
  }
  const uint64_t stored = storedSize();
  // The fast path: the stored size matches the mapped segment, so no other process has grown it.
  if (stored == contents_.size() && contents_.valid()) return;
  if (!isGrownContentsSize(stored)) {
    platform::reportLine(("session table: stored contents size " + std::to_string(stored) +
                          " is corrupt; keeping " + std::to_string(contents_.size()))
                             .c_str());
    if (contents_.valid()) {
      storeSize(static_cast<uint32_t>(contents_.size()));
      return;
    }
  }
  const uint64_t size = isGrownContentsSize(stored) ? stored : kInitialContentsSize;
  SharedSegment grown;
  grown.open(place_, contentsName(size), size, status);
  if (status.isError()) {
    mutex_.unlock();
    return;
  }
  contents_ = std::move(grown);
  // A corrupt word with nothing mapped starts again with a fresh, zeroed 4096-byte segment and
  // stores that size.
  if (!isGrownContentsSize(stored)) {
    std::memset(contents_.data(), 0, contents_.size());
    storeSize(static_cast<uint32_t>(size));
  }
}

void GrowableSharedMemory::resize(uint64_t requested, Status& status) {
  if (status.isError()) return;
  if (requested > kMaxContentsSize) {
    status.set(status::kOutOfResources);
    return;
  }
  if (requested <= contents_.size()) return;
  const uint64_t size = grownContentsSize(requested);
  SharedSegment grown;
  grown.open(place_, contentsName(size), size, status);
  if (status.isError()) return;
  // Zeroing before copying leaves the bytes past the old size as zeros. For example, from 4096 to
  // 8192, bytes 4096–8191 are zero.
  std::memset(grown.data(), 0, grown.size());
  std::memcpy(grown.data(), contents_.data(), contents_.size());
  contents_ = std::move(grown);
  storeSize(static_cast<uint32_t>(size));
}

}  // namespace hsdig::sessiontable
