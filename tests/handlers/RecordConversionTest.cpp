// The driver's timing entries become the reply's records up to the first
// wholly empty entry; a caller that allows one record always gets one.
#include <gtest/gtest.h>

#include <vector>

#include "server/RecordConversion.h"

namespace hsdig::server {
namespace {

// An entry with the given samples and start time. Its other fields are fixed non-zero values, so
// each copied field can be checked.
hsdigWfmInfo filled(int32_t samples, double x0) {
  hsdigWfmInfo entry{};
  entry.actualSamples = samples;
  entry.absoluteInitialX = x0;
  entry.xIncrement = 1.0e-8;
  entry.gain = 0.5;
  entry.offset = -0.25;
  entry.reserved2 = 7.0;
  return entry;
}

TEST(RecordConversion, EndsAtTheFirstEmptyEntry) {
  std::vector<hsdigWfmInfo> entries(4, hsdigWfmInfo{});
  entries[0] = filled(100, 1.0);
  entries[1] = filled(90, 2.0);
  // Entry 2 is left all zero, so the walk stops there with two records and entry 3 is never read.
  entries[3] = filled(80, 3.0);  // after the end: never read
  std::vector<TypeWfmInfo> records;
  EXPECT_EQ(convertRecords(entries, 4, true, records), 2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].actualSamples, 90);
  EXPECT_EQ(records[1].absoluteInitialX, 2.0);
  EXPECT_EQ(records[1].xIncrement, 1.0e-8);
  EXPECT_EQ(records[1].gain, 0.5);
  EXPECT_EQ(records[1].offset, -0.25);
  EXPECT_EQ(records[1].reserved2, 7.0);
}

TEST(RecordConversion, AnEmptyFirstEntryIsOneRecordOnlyWhenOneIsAllowed) {
  const std::vector<hsdigWfmInfo> entries(1, hsdigWfmInfo{});
  std::vector<TypeWfmInfo> records;
  // With only one record allowed (false), an empty first entry still becomes one record. With
  // several allowed it ends the walk at 0.
  EXPECT_EQ(convertRecords(entries, 1, false, records), 1);
  EXPECT_EQ(records.size(), 1u);
  EXPECT_EQ(convertRecords(entries, 1, true, records), 0);
  EXPECT_TRUE(records.empty());
}

TEST(RecordConversion, AnEntryWithOnlyAnOffsetIsNotEmpty) {
  std::vector<hsdigWfmInfo> entries(2, hsdigWfmInfo{});
  // reserved1 alone being non-zero is enough to make an entry count as filled.
  entries[0].reserved1 = 1.0;
  entries[1] = filled(10, 0.0);
  std::vector<TypeWfmInfo> records;
  EXPECT_EQ(convertRecords(entries, 2, true, records), 2) << "no entry ends the walk";
  // With an expected count of 0, no entry is read and the result is 0.
  EXPECT_EQ(convertRecords(entries, 0, true, records), 0) << "nothing expected";
}

}  // namespace
}  // namespace hsdig::server
