// Record compaction of the fetch handler.
#include <gtest/gtest.h>

#include <string>

#include "errors/Exception.h"
#include "server/RecordCompaction.h"

namespace hsdig::server {
namespace {

// Runs compactRecords and turns a thrown Exception into its status code, with 0 when nothing is
// thrown, so that table rows can compare one number; any other exception type escapes and fails
// the test. The arguments follow the order used below: records filled, samples allocated per
// record, samples wanted, bytes per sample.
int32_t codeOf(std::string& data, int64_t n, int64_t a, int64_t w, std::size_t e) {
  try {
    compactRecords(data, n, a, w, e);
  } catch (const Exception& exception) {
    return exception.status().code();
  }
  return 0;
}

TEST(RecordCompaction, MovesEachRecordDownAndCutsTheRest) {
  // 3 records of 4 samples allocated, 2 wanted, 8 bytes each: record r,
  // sample s is the byte 'a' + 4r + s, eight times.
  std::string data;
  for (int r = 0; r < 3; ++r) {
    for (int s = 0; s < 4; ++s) data += std::string(8, static_cast<char>('a' + 4 * r + s));
  }
  // Worked through: record 1 starts at byte 4*8=32 ('e') and moves to byte 16, and record 2 starts
  // at 64 ('i') and moves to 32. The string is then cut to 3*2*8=48 bytes.
  EXPECT_EQ(codeOf(data, 3, 4, 2, 8), 0);
  EXPECT_EQ(data, std::string(8, 'a') + std::string(8, 'b') + std::string(8, 'e') +
                      std::string(8, 'f') + std::string(8, 'i') + std::string(8, 'j'));

  struct Row {
    const char* name;
    std::string data;
    int64_t n, a, w;
    std::size_t e;
    int32_t code;
    std::string after;
  };
  // With "overlapping moves", record 1 goes from offset 3 to offset 2, so the source and the
  // target share bytes. With "fewer records filled", the result is cut to n*w*e (1*2*1=2) and not
  // to the allocation. Both failing rows leave the bytes as they were: one asks for more than is
  // allocated, and in the other the 4 bytes are fewer than the 3*2*1=6 the records need.
  const Row rows[] = {
      {"wanted equals allocated", "abcdef", 3, 2, 2, 1, 0, "abcdef"},
      {"wanted equals allocated, fewer records filled", "abcdef", 1, 2, 2, 1, 0, "ab"},
      {"wanted beyond allocated", "abcdef", 3, 2, 3, 1, -1074135024, "abcdef"},
      {"no records", "", 0, 4, 2, 8, 0, ""},
      {"overlapping moves", "abcdefghi", 3, 3, 2, 1, 0, "abdegh"},
      {"one sample wanted", "abcdefghi", 3, 3, 1, 1, 0, "adg"},
      {"data shorter than its records", "abcd", 3, 2, 1, 1, -1074135024, "abcd"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each call works on its own copy, because compactRecords changes the string in place and the
    // table is const.
    std::string bytes = row.data;
    EXPECT_EQ(codeOf(bytes, row.n, row.a, row.w, row.e), row.code);
    EXPECT_EQ(bytes, row.after);
  }
}

}  // namespace
}  // namespace hsdig::server
