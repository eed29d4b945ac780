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

}  // namespace hsdig::contract
