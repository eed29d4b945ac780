// Record compaction of the fetch handler: the driver fills records of A
// samples each (what the buffer allocated), the caller wants W of each; the
// samples go on the wire as N records of W samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hsdig::server {

// `data` holds `records` records of `allocated` samples of `elementBytes`
// each. Afterwards it holds `records` records of `wanted` samples: record i
// moves from i x allocated x elementBytes to i x wanted x elementBytes, in
// increasing order of i, and the rest is cut: with W = A nothing moves, and
// the space of records beyond `records` (ones the driver did not fill) is
// cut all the same. W > A throws Exception 0xBFFA0010. A `data` shorter than the records it is said
// to hold throws Exception 0xBFFA0010 too and changes nothing.
void compactRecords(std::string& data, int64_t records, int64_t allocated, int64_t wanted,
                    std::size_t elementBytes);

}  // namespace hsdig::server
