// The table entry's bytes, the resource id hash, the growth rule and the
// size limits: values written out, never computed by the code under test.
#include <gtest/gtest.h>

#include <cstring>

#include "errors/StatusCodes.h"
#include "session/GrowableSharedMemory.h"
#include "session/ResourceIdHash.h"
#include "session/SessionInfoEntry.h"
#include "session/SessionInformationTable.h"

namespace hsdig::sessiontable {
namespace {

// Checks the session entry's binary form, the resource id hash, the growth rule and the size
// limits against expected values written out in the tests. sampleEntry gives every field a
// distinct value, so a field written at a wrong offset shows up in the bytes, and hex turns the
// expected byte strings into vectors. encodeEntry and decodeEntry are tested in both directions,
// and decodeEntry is also fed entries with a single field changed. The hash, sorting, growth and
// size tests give fixed inputs and compare the results to literal values.
std::vector<uint8_t> hex(const char* text) {
  std::vector<uint8_t> out;
  // Reads two characters at a time and stops before a trailing odd character, so "abc" gives one
  // byte.
  for (std::size_t i = 0; text[i] && text[i + 1]; i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
  }
  return out;
}

SessionInfoView sampleEntry() {
  SessionInfoView entry;
  for (int i = 0; i < 16; ++i) entry.resourceId.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  // A negative process id and a creation time whose bytes all differ make the sign and byte order
  // visible in the layout.
  entry.key = OwnerKey{0x11223344, ProcessIdentity{-2, 0x0102030405060708}};
  entry.closeHandle = 0xFFFFFFFF;
  entry.behavior = 2;
  entry.sessionKind = 7;
  entry.accessMask = 0x8000000000000001;
  entry.extraValue = 64;
  entry.priority = -5;
  for (int i = 0; i < 16; ++i) entry.clientId[i] = static_cast<uint8_t>(i);
  entry.description = "ab";
  entry.details = "xyz";
  return entry;
}

TEST(SessionEntry, LaysOutEveryFieldAtItsOffset) {
  // The 119 in the first field is 112 fixed bytes plus "ab" and "xyz" with their terminators (3 +
  // 4). The details offset of 3 counts from where the texts begin.
  const std::vector<uint8_t> bytes = encodeEntry(sampleEntry());
  const std::vector<uint8_t> expected =
      hex("77000000"
          "00000000"                          // length 119, zero
          "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"  // resourceId
          "4433221100000000"                  // session handle
          "feffffffffffffff"                  // process id -2
          "0807060504030201"                  // creation time
          "ffffffff00000000"                  // closeHandle
          "02000000"
          "07000000"                          // behavior, kind
          "0100000000000080"                  // accessMask
          "4000000000000000"                  // extraValue
          "fbffffff"                          // priority -5
          "000102030405060708090a0b0c0d0e0f"  // clientId
          "00000000"
          "03000000"
          "00000000"  // offsets, zero
          "616200"
          "78797a00");  // "ab", "xyz"
  EXPECT_EQ(bytes, expected);
}

TEST(SessionEntry, ReadsBackWhatWasWritten) {
  const std::vector<uint8_t> bytes = encodeEntry(sampleEntry());
  const auto view = decodeEntry(bytes.data(), bytes.size());
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->length, 119u);
  EXPECT_EQ(view->key.sessionHandle, 0x11223344u);
  EXPECT_EQ(view->key.owner.processId, -2);
  EXPECT_EQ(view->priority, -5);
  EXPECT_EQ(view->description, "ab");
  EXPECT_EQ(view->details, "xyz");
}

TEST(SessionEntry, RefusesBytesThatAreNoWholeEntry) {
  struct Case {
    const char* name;
    std::size_t offset;  // where to write `value` (4 bytes); SIZE_MAX: no write
    uint32_t value;
    std::size_t available;  // bytes offered; 0: the whole entry
  };
  // In the 119 bytes, offset 100 holds the description offset, offset 104 the details offset, and
  // the texts start at 112. So 114 is the terminator of "ab", and 115 to 118 hold "xyz" and its
  // terminator; the last two cases overwrite these with nonzero bytes. An offer of 100 bytes falls
  // short of the 112 fixed bytes.
  const Case cases[] = {
      {"zero length", 0, 0, 0},
      {"length below the fixed part", 0, 113, 0},
      {"length past what is available", 0, 120, 0},
      {"fewer bytes than the fixed part", SIZE_MAX, 0, 100},
      {"description offset not 0", 100, 1, 0},
      {"details offset past the texts", 104, 7, 0},
      {"details offset 0", 104, 0, 0},
      {"description terminator missing", 112 + 2, 0x41414141, 0},
      {"details terminator missing", 115, 0x41414141, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = encodeEntry(sampleEntry());
    if (c.offset != SIZE_MAX) {
      // The buffer only grows when a write reaches past the entry; the writes here end at byte 119
      // at the latest.
      bytes.resize(std::max(bytes.size(), c.offset + 4));
      std::memcpy(bytes.data() + c.offset, &c.value, 4);
    }
    // Offering exactly 119 bytes makes the length-120 case ask for one byte more than is
    // available.
    const std::size_t available = c.available != 0 ? c.available : 119;
    EXPECT_FALSE(decodeEntry(bytes.data(), available).has_value());
  }
}

TEST(SessionEntry, NamesPairingObjectsFromHandlePidAndLowTime) {
  // The creation time is cut to its low 32 bits and printed as a signed number: 0x1FFFFFFFF gives
  // 0xFFFFFFFF, shown as -1. In the same way, handle 0x80000000 shows as -2147483648.
  EXPECT_EQ(ownerSuffix(OwnerKey{5, ProcessIdentity{1234, 0x1FFFFFFFF}}), "_5_1234_-1");
  EXPECT_EQ(ownerSuffix(OwnerKey{0x80000000, ProcessIdentity{7, 42}}), "_-2147483648_7_42");
}

TEST(ResourceIdHash, MatchesPublishedMurmurHash3Vectors) {
  struct Case {
    std::string data;
    uint32_t seed;
    const char* expected;  // h1 then h2, little-endian bytes
  };
  // Lengths 16, 25 and 32 give one full 16-byte block, one block plus a 9-byte tail, and two
  // blocks.
  std::string sixteen, thirtyTwo, twentyFive;
  for (int i = 0; i < 32; ++i) {
    if (i < 16) sixteen.push_back(static_cast<char>(i));
    if (i < 25) twentyFive.push_back(static_cast<char>(i));
    thirtyTwo.push_back(static_cast<char>(i));
  }
  const Case cases[] = {
      {"", 0, "00000000000000000000000000000000"},
      {"The quick brown fox jumps over the lazy dog", 0, "6c1b07bc7bbc4be347939ac4a93c437a"},
      {"hello", 0, "029bbd41b3a7d8cb191dae486a901e5b"},
      {"", 0x12345678, "ad8bf75bec9b76e5a7b3bd8e2795bd53"},
      {"hello", 0x12345678,
       "fbf77ddf884e0090"
       "4e8896702278c340"},
      {sixteen, 0x12345678, "e351eb408c6c7e6f0e83e03d67a52e1c"},
      {thirtyTwo, 0x12345678, "3ec5d2945556fd959a06f52c244839aa"},
      {twentyFive, 0x12345678, "bf01be82554722a23d41dd164a3b77c1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    const auto hash = murmurHash3x64_128(c.data.data(), c.data.size(), c.seed);
    EXPECT_EQ(std::vector<uint8_t>(hash.begin(), hash.end()), hex(c.expected));
  }
}

TEST(ResourceIdHash, SortsDevicesAsGuidsBeforeHashing) {
  ResourceId low, high;
  const auto lowBytes = hex("00000001000200030405060708090a0b");
  const auto highBytes = hex("ffffffff000000000000000000000001");
  std::copy(lowBytes.begin(), lowBytes.end(), low.bytes.begin());
  std::copy(highBytes.begin(), highBytes.end(), high.bytes.begin());
  const auto expected = hex("790837ae16202f372e9e271ca95dd834");
  for (const auto& devices :
       {std::vector<ResourceId>{high, low}, std::vector<ResourceId>{low, high}}) {
    // Both orders must give the same id, which shows the devices are sorted before hashing.
    const ResourceId id = resourceIdOf(devices);
    EXPECT_EQ(std::vector<uint8_t>(id.bytes.begin(), id.bytes.end()), expected);
  }
  // A single device is its own id, with no hashing.
  EXPECT_EQ(resourceIdOf({high}), high);
  // The first field is compared as a number, not byte by byte: 0x00000100
  // (bytes 00 01 00 00) sorts after 0x000000FF (bytes ff 00 00 00).
  ResourceId small, large;
  small.bytes[0] = 0xFF;
  large.bytes[1] = 0x01;
  EXPECT_TRUE(guidLess(small, large));
  EXPECT_FALSE(guidLess(large, small));
}

TEST(TableSize, GrowsToPowersOfTwoAndStopsAtTheLimit) {
  // Requests round up to the next power of two, with 4096 as the floor. Above 0x80000000 the next
  // power of two, 0x100000000, does not fit in 32 bits, so the size stops at 0xFFFFFFFF.
  const std::pair<uint64_t, uint64_t> cases[] = {
      {0, 4096},
      {4096, 4096},
      {4097, 8192},
      {8192, 8192},
      {9000, 16384},
      {0x80000000, 0x80000000},
      {0x80000001, 0xFFFFFFFF},
      {0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& [requested, expected] : cases) {
    SCOPED_TRACE(requested);
    EXPECT_EQ(grownContentsSize(requested), expected);
  }
}

TEST(TableSize, AUsedSizeBeyondFourGigabytesIsOversized) {
  Status fits;
  // 100 and 200 give 304, four more than their sum.
  EXPECT_EQ(contentsSizeForAdd(100, 200, fits), 304u);
  EXPECT_EQ(fits.code(), 0);

  Status over;
  // 0xFFFFFF00 + 0x200 is 0x100000100, which is past 32 bits, so the size is 0 and the status
  // carries the oversized error.
  EXPECT_EQ(contentsSizeForAdd(0xFFFFFF00, 0x200, over), 0u);
  EXPECT_EQ(over.code(), -1074135021);
  EXPECT_NE(over.descriptionJson().find("Oversized session information table data section"),
            std::string::npos);
}

}  // namespace
}  // namespace hsdig::sessiontable
