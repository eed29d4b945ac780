/*
 * Shrinks each fixed-stride record in place to its first wanted samples, then cuts the string to
 * the packed length.
 */
#include "server/RecordCompaction.h"

#include <cstring>

#include "errors/Exception.h"
#include "errors/StatusCodes.h"

namespace hsdig::server {

void compactRecords(std::string& data, int64_t records, int64_t allocated, int64_t wanted,
                    std::size_t elementBytes) {
  if (wanted > allocated || records < 0 || wanted < 0) throw Exception(status::kInvalidValue);
  // Example: allocated 4, wanted 3, 2 bytes each gives strides 8 and 6. Record 1 moves from byte 8
  // to 6, and record 2 from 16 to 12.
  const uint64_t fromStride = static_cast<uint64_t>(allocated) * elementBytes;
  const uint64_t toStride = static_cast<uint64_t>(wanted) * elementBytes;
  if (static_cast<uint64_t>(records) * fromStride > data.size()) {
    throw Exception(status::kInvalidValue);
  }
  char* bytes = data.data();
  // Record 0 already sits at offset 0, so the loop starts at 1. It is skipped entirely when the
  // strides are equal.
  for (int64_t i = 1; wanted != allocated && i < records; ++i) {
    // Source and target may overlap; the target lies below the source.
    std::memmove(bytes + static_cast<uint64_t>(i) * toStride,
                 bytes + static_cast<uint64_t>(i) * fromStride, toStride);
  }
  // With zero records the data becomes empty.
  data.resize(static_cast<std::size_t>(static_cast<uint64_t>(records) * toStride));
}

}  // namespace hsdig::server
