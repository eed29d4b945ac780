// Memory for the large strings of waveform replies (many megabytes), at
// either end.
//
// Touching fresh memory page by page costs several times more than filling
// it: 32 MiB of new 4 KiB pages take tens of milliseconds to fault in where
// the copy takes a few. Memory the kernel may back with huge pages faults in
// a fraction of that. Bulk buffers are reserved, advised for huge pages
// while still untouched, and only then filled. Only advice: where the
// kernel offers no huge pages, nothing changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hsdig::contract {

// From this size on a string is a bulk buffer.
inline constexpr std::size_t kBulkBufferSize = 4 << 20;

// Makes `bytes` hold `size` zero bytes. A bulk size that does not fit the
// memory `bytes` already has is given fresh memory advised for huge pages.
void assignZeroedBulk(std::string& bytes, std::size_t size);

// A string of `size` bytes whose contents are still to be written: fresh
// memory advised for huge pages when bulk (its bytes are then whatever the
// kernel gave: zero).
std::string freshBulkString(std::size_t size);

// Where a bulk string that the calling thread reads off the wire goes
// instead of the string the record names: the caller's own memory, which
// spares a fresh buffer and a copy. Consulted by TBulkStringBinaryProtocol
// while a DirectBulkScope of this thread lives.
class DirectBulkTarget {
 public:
  virtual ~DirectBulkTarget() = default;
  // `destination` is the record's string about to be read and `size` its
  // length: memory of at least `size` bytes to read it into instead (the
  // string is then left empty), or null to read it into `destination`.
  virtual void* placeFor(const std::string& destination, std::size_t size) = 0;
};

// Makes `target` the calling thread's for the scope's life.
class DirectBulkScope {
 public:
  explicit DirectBulkScope(DirectBulkTarget& target);
  ~DirectBulkScope();
  DirectBulkScope(const DirectBulkScope&) = delete;
  DirectBulkScope& operator=(const DirectBulkScope&) = delete;

  // The calling thread's target; null outside every scope.
  static DirectBulkTarget* current();

 private:
  DirectBulkTarget* previous_;
};

}  // namespace hsdig::contract
