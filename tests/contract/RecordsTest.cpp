// The contract's records as the contract's protocol reads them: unknown
// fields of every shape are skipped, nesting stops at the depth limit, and
// strings are not capped below the frame limit. Encoding and decoding of
// the records themselves is the thrift compiler's and is not restated here;
// the field types the peers rely on are pinned at compile time instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <thrift/Thrift.h>
#include <thrift/protocol/TProtocolException.h>

#include "hsdig_types.h"
#include "support/Wire.h"

namespace hsdig {
namespace {

using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolException;
using test::deserialize;
using test::MemoryWire;
using test::serialize;

// Statuses are 32-bit; a driver boolean travels as i16, not as a thrift bool;
// waveform bytes travel as one binary string.
static_assert(std::is_same_v<decltype(RetStatus::code), int32_t>);
static_assert(std::is_same_v<decltype(RetRegisterClientSession::clientID), int32_t>);
static_assert(std::is_same_v<decltype(Ret_hsdig_GetAttributeViBoolean::value), int16_t>);
static_assert(std::is_same_v<decltype(RetWfmRecords::wfmData), std::string>);
static_assert(std::is_same_v<decltype(RetWfmRecords::wfmInfoList), std::vector<TypeWfmInfo>>);

// Writes a record by hand, field by field, so tests can send what a
// well-behaved writer never would.
class HandWriter {
 public:
  HandWriter() { wire_.protocol->writeStructBegin("X"); }
  TProtocol& out() { return *wire_.protocol; }
  std::string finish() {
    wire_.protocol->writeFieldStop();
    wire_.protocol->writeStructEnd();
    return wire_.bytes();
  }

 private:
  MemoryWire wire_;
};

TEST(Records, UnknownFieldsOfEveryShapeAreSkipped) {
  HandWriter w;
  auto& out = w.out();
  out.writeFieldBegin("u1", apache::thrift::protocol::T_STRUCT, 40);
  out.writeStructBegin("Nested");
  out.writeFieldBegin("inner", apache::thrift::protocol::T_LIST, 1);
  out.writeListBegin(apache::thrift::protocol::T_STRUCT, 2);
  for (int i = 0; i < 2; ++i) {
    out.writeStructBegin("E");
    out.writeFieldBegin("d", apache::thrift::protocol::T_DOUBLE, 3);
    out.writeDouble(i);
    out.writeFieldStop();
    out.writeStructEnd();
  }
  out.writeListEnd();
  out.writeFieldStop();
  out.writeStructEnd();
  out.writeFieldBegin("u2", apache::thrift::protocol::T_MAP, 41);
  out.writeMapBegin(apache::thrift::protocol::T_STRING, apache::thrift::protocol::T_I64, 1);
  out.writeString("k");
  out.writeI64(9);
  out.writeMapEnd();
  out.writeFieldBegin("clientID", apache::thrift::protocol::T_I32, 2);
  out.writeI32(77);
  out.writeFieldBegin("u3", apache::thrift::protocol::T_STRING, -3);
  out.writeString("negative id");
  auto back = deserialize<RetRegisterClientSession>(w.finish());
  EXPECT_EQ(back.clientID, 77);
  EXPECT_TRUE(back.__isset.clientID);
  EXPECT_FALSE(back.__isset.status);
  EXPECT_FALSE(back.__isset.stolenClientID);
}

TEST(Records, NestingBeyondTheDepthLimitFailsWithTheDepthLimitKind) {
  auto nestedUnknown = [](int depth) {
    HandWriter w;
    auto& out = w.out();
    for (int i = 0; i < depth; ++i) {
      out.writeFieldBegin("n", apache::thrift::protocol::T_STRUCT, 99);
      out.writeStructBegin("N");
    }
    for (int i = 0; i < depth; ++i) {
      out.writeFieldStop();
      out.writeStructEnd();
    }
    return w.finish();
  };
  // The record itself is one level; 62 nested levels below it stay within 64.
  EXPECT_NO_THROW(deserialize<RetStatus>(nestedUnknown(62)));
  try {
    deserialize<RetStatus>(nestedUnknown(80));
    FAIL() << "no exception";
  } catch (const TProtocolException& e) {
    EXPECT_EQ(e.getType(), TProtocolException::DEPTH_LIMIT);
  }
}

TEST(Records, StringsAndListsAreNotCappedBelowTheFrameLimit) {
  // Thrift's stock limits would refuse a 20 MB string; the contract's must not.
  RetWfmRecords r;
  r.wfmData.assign(20 * 1024 * 1024, 'x');
  EXPECT_EQ(deserialize<RetWfmRecords>(serialize(r)).wfmData.size(), r.wfmData.size());
}

}  // namespace
}  // namespace hsdig
