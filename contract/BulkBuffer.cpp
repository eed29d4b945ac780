/*
 * Gives bulk strings fresh memory that is advised for huge pages before it is touched, and tracks
 * the current direct-read target per thread through nested scopes.
 */
#include "contract/BulkBuffer.h"

#include <sys/mman.h>

namespace hsdig::contract {

namespace {

constexpr uintptr_t kHugePageSize = uintptr_t{2} << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + size).
void adviseHugePages(char* data, std::size_t size) {
  // Start rounds up and end rounds down to 2 MiB: data at 1 MiB with size 4 MiB advises only [2
  // MiB, 4 MiB).
  const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePageSize - 1) & ~(kHugePageSize - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePageSize - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

std::string freshBulkString(std::size_t size) {
  std::string fresh;
  if (size >= kBulkBufferSize) {
    fresh.reserve(size);
    adviseHugePages(fresh.data(), size);
  }
  fresh.resize(size);
  return fresh;
}

void assignZeroedBulk(std::string& bytes, std::size_t size) {
  // Memory that already fits is reused; only a larger bulk size swaps in fresh memory.
  if (size < kBulkBufferSize || bytes.capacity() >= size) {
    bytes.assign(size, '\0');
    return;
  }
  std::string fresh = freshBulkString(size);
  bytes.swap(fresh);
}

namespace {
thread_local DirectBulkTarget* tCurrentTarget = nullptr;
}  // namespace

// Each scope restores the target it replaced, so nested scopes must end in reverse order.
DirectBulkScope::DirectBulkScope(DirectBulkTarget& target) : previous_(tCurrentTarget) {
  tCurrentTarget = &target;
}

DirectBulkScope::~DirectBulkScope() {
  tCurrentTarget = previous_;
}

DirectBulkTarget* DirectBulkScope::current() {
  return tCurrentTarget;
}

}  // namespace hsdig::contract
