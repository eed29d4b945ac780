// Record conversion of the waveform handlers: the driver's timing entries
// into the reply's records. The driver fills entries from the first; the
// first entry that is wholly zero (no samples, every double 0.0) marks the
// end of what it filled.
#pragma once

#include <cstdint>
#include <vector>

#include "hsdigRemote/hsdigRecords.h"
#include "hsdig_types.h"

namespace hsdig::server {

// Fills `records` from the first `expected` entries of `entries` (which
// holds at least that many) and returns the record count: `expected` when
// no entry marks an end; else the index i of the first empty entry, or
// max(i, 1) when multiple records are not allowed (the one record a
// single-record caller always gets). `records` ends with that many entries.
int32_t convertRecords(const std::vector<hsdigWfmInfo>& entries, int32_t expected,
                       bool allowMultipleRecords, std::vector<TypeWfmInfo>& records);

}  // namespace hsdig::server
