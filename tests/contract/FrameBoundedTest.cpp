// Lengths the frame cannot hold are refused before memory is taken, on the
// server's end (a frame buffered in memory) and the client's (a streamed
// frame), whatever the length stands for.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <thrift/Thrift.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TBufferTransports.h>

#include "contract/TransportConfiguration.h"
#include "transport/TStreamingFramedTransport.h"

namespace hsdig::contract {
namespace {

using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;

// Packs v into four bytes, most significant first, the order in which the frame header and the
// binary protocol's lengths are read; 1000 (0x000003E8) becomes the bytes 00 00 03 E8.
std::string bigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// One hostile payload with the read that must refuse it; what labels the failure trace, and read
// is given the protocol for whichever end is under test.
struct Case {
  const char* what;
  std::string payload;
  std::function<void(TProtocol&)> read;
};

// Each payload declares a length or count that the bytes after it cannot hold. Most carry only
// five trailing bytes: the binary case asks for 0x00100000 (1048576) bytes, and the list of
// records asks for 1000 structs. The set of doubles asks for 2 doubles, which is 16 bytes, while
// only 15 follow, so the bound must count element sizes and not only element counts. In the
// skipped record case, a string field with id 0x0063 carries the oversized length, so the length
// is met only while skip walks the struct.
const Case kHostileCases[] = {
    {"string", bigEndian(0x7FFFFFFF) + "abcde",
     [](TProtocol& in) {
       std::string s;
       in.readString(s);
     }},
    {"binary", bigEndian(0x00100000) + "abcde",
     [](TProtocol& in) {
       std::string s;
       in.readBinary(s);
     }},
    {"method name, strict header", bigEndian(0x80010001) + bigEndian(0x7FFFFFFF) + "abcde",
     [](TProtocol& in) {
       std::string name;
       TMessageType type;
       int32_t seqid;
       in.readMessageBegin(name, type, seqid);
     }},
    {"method name, old header", bigEndian(0x7FFFFFF0) + "abcde",
     [](TProtocol& in) {
       std::string name;
       TMessageType type;
       int32_t seqid;
       in.readMessageBegin(name, type, seqid);
     }},
    {"list of bytes", std::string("\x03", 1) + bigEndian(0x7FFFFFFF) + "abcde",
     [](TProtocol& in) {
       TType type;
       uint32_t size;
       in.readListBegin(type, size);
     }},
    {"list of records", std::string("\x0c", 1) + bigEndian(1000) + "abcde",
     [](TProtocol& in) {
       TType type;
       uint32_t size;
       in.readListBegin(type, size);
     }},
    {"set of doubles", std::string("\x04", 1) + bigEndian(2) + "abcdefghijklmno",
     [](TProtocol& in) {
       TType type;
       uint32_t size;
       in.readSetBegin(type, size);
     }},
    {"skipped string", bigEndian(0x7FFFFFFF) + "abcde",
     [](TProtocol& in) { in.skip(apache::thrift::protocol::T_STRING); }},
    {"skipped record", std::string("\x0b\x00\x63", 3) + bigEndian(0x7FFFFFFF) + "abcde",
     [](TProtocol& in) { in.skip(apache::thrift::protocol::T_STRUCT); }},
    {"map", std::string("\x08\x08", 2) + bigEndian(0x10000000) + "abcde",
     [](TProtocol& in) {
       TType key, value;
       uint32_t size;
       in.readMapBegin(key, value, size);
     }},
};

// The payload as the server holds it: a memory buffer over exactly the frame.
std::shared_ptr<TProtocol> serverEnd(const std::string& payload) {
  // The memory buffer's readable bytes end exactly where the payload ends, so the frame is all the
  // reader can see. The const_cast only meets the constructor's non-const pointer type.
  auto buffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>(
      reinterpret_cast<uint8_t*>(const_cast<char*>(payload.data())),
      static_cast<uint32_t>(payload.size()));
  // Both ends use the same protocol factory, so the two paths differ only in their transport.
  return makeProtocolFactory()->getProtocol(buffer);
}

// The payload as the client receives it: framed, then streamed.
std::shared_ptr<TProtocol> clientEnd(const std::string& payload) {
  // A four-byte length prefix is written ahead of the payload, so the streaming transport reads a
  // frame whose declared size is exactly the payload's. The string case, for example, is 4 + 5 = 9
  // bytes long and gets the prefix 00 00 00 09.
  auto wire = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
  const std::string frame = bigEndian(static_cast<uint32_t>(payload.size())) + payload;
  wire->write(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<uint32_t>(frame.size()));
  auto framed =
      std::make_shared<transport::TStreamingFramedTransport>(wire, makeTransportConfiguration());
  return makeProtocolFactory()->getProtocol(framed);
}

// Every case is run against both ends. If the read returns, ADD_FAILURE records it. A refusal of
// any kind other than SIZE_LIMIT fails the EXPECT_EQ, and an exception other than
// TProtocolException leaves the test body and fails the test.
TEST(FrameBoundedTest, LengthsBeyondTheFrameAreRefusedAtBothEnds) {
  for (const auto& c : kHostileCases) {
    for (auto end : {&serverEnd, &clientEnd}) {
      // Labels every assertion with the case and the end, because the loop runs 20 combinations in
      // a single test.
      SCOPED_TRACE(std::string(c.what) + (end == &serverEnd ? ", server end" : ", client end"));
      auto in = end(c.payload);
      try {
        c.read(*in);
        ADD_FAILURE() << "no exception";
      } catch (const TProtocolException& e) {
        EXPECT_EQ(e.getType(), TProtocolException::SIZE_LIMIT);
      }
    }
  }
}

// The positive control. A byte list of 3 elements and a 4-byte string add up to 1 + 4 + 3 + 4 + 4
// = 16 bytes, so each declared length ends exactly at the end of the frame. A bound that also
// refused lengths equal to the remaining bytes would fail here.
TEST(FrameBoundedTest, LengthsThatFillTheFrameExactlyAreRead) {
  const std::string payload = std::string("\x03", 1) + bigEndian(3) + "xyz" + bigEndian(4) + "abcd";
  for (auto end : {&serverEnd, &clientEnd}) {
    SCOPED_TRACE(end == &serverEnd ? "server end" : "client end");
    auto in = end(payload);
    TType type;
    uint32_t size = 0;
    in->readListBegin(type, size);
    EXPECT_EQ(size, 3u);
    int8_t byte = 0;
    std::string bytes;
    // Elements are read one at a time, after readListBegin has accepted the count, so the 3
    // declared bytes are really consumed before the string's length is checked.
    for (uint32_t i = 0; i < size; ++i) {
      in->readByte(byte);
      bytes.push_back(static_cast<char>(byte));
    }
    std::string text;
    in->readString(text);
    EXPECT_EQ(bytes, "xyz");
    EXPECT_EQ(text, "abcd");
  }
}

}  // namespace
}  // namespace hsdig::contract
