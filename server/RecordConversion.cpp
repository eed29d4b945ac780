/*
 * Copies the driver's timing entries into reply records, in order, stopping at the first wholly
 * zero entry.
 */
#include "server/RecordConversion.h"

#include <algorithm>

#include "contract/RecordFields.h"

namespace hsdig::server {

namespace {

bool isEmpty(const hsdigWfmInfo& entry) {
  return entry.actualSamples == 0 && entry.absoluteInitialX == 0.0 &&
         entry.relativeInitialX == 0.0 && entry.xIncrement == 0.0 && entry.offset == 0.0 &&
         entry.gain == 0.0 && entry.reserved1 == 0.0 && entry.reserved2 == 0.0;
}

}  // namespace

int32_t convertRecords(const std::vector<hsdigWfmInfo>& entries, int32_t expected,
                       bool allowMultipleRecords, std::vector<TypeWfmInfo>& records) {
  // A negative expected counts as 0, and the count never exceeds the entries supplied.
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(expected, 0)), entries.size());
  records.assign(n, TypeWfmInfo());
  for (std::size_t i = 0; i < n; ++i) {
    const hsdigWfmInfo& entry = entries[i];
    if (isEmpty(entry)) {
      // Example: with an empty entry at i = 0 and multiple records not allowed, one record is
      // kept. It keeps its default-constructed values, because nothing was copied into it.
      records.resize(allowMultipleRecords ? i : std::max<std::size_t>(i, 1));
      return static_cast<int32_t>(records.size());
    }
    copyWfmInfoFields(entry, records[i]);
  }
  return static_cast<int32_t>(n);
}

}  // namespace hsdig::server
