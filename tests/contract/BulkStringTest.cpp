// The bulk-string protocol reads what the contract's binary protocol wrote,
// whether a string is small, large and new, or large into a string that
// already has the room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TBufferTransports.h>

#include "contract/BulkBuffer.h"
#include "contract/TBulkStringBinaryProtocol.h"
#include "contract/TransportConfiguration.h"

namespace hsdig::contract {
namespace {

TEST(BulkStringTest, ReadsSmallLargeAndReusedStringsAsWritten) {
  auto buffer =
      std::make_shared<apache::thrift::transport::TMemoryBuffer>(makeTransportConfiguration());
  auto writer = makeProtocolFactory()->getProtocol(buffer);
  // Larger than kBulkBufferSize and filled with a varying pattern, so a misplaced or dropped chunk
  // shows up as a mismatch.
  std::string large(kBulkBufferSize + 12345, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 253);
  writer->writeString("small");
  writer->writeString(large);
  writer->writeBinary(large);
  writer->writeString("");
  writer->writeI32(42);

  // Read as generated code reads: through the protocol interface.
  TBulkStringBinaryProtocol bulk(buffer);
  // Reading through the base TProtocol reference goes through the virtual overrides, as generated
  // code does.
  apache::thrift::protocol::TProtocol& reader = bulk;
  std::string small, first, second = "x", empty = "not empty";
  reader.readString(small);
  reader.readString(first);
  // second already has the capacity, so the read lands in its existing storage rather than a new
  // allocation.
  second.reserve(large.size());  // room enough: read in place
  reader.readBinary(second);
  reader.readString(empty);
  int32_t tail = 0;
  // Reading 42 last shows that every earlier read consumed exactly its own bytes.
  reader.readI32(tail);
  EXPECT_EQ(small, "small");
  EXPECT_TRUE(first == large);
  EXPECT_TRUE(second == large);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(tail, 42);
}

TEST(BulkStringTest, ALengthPastTheDataIsRefusedWithoutKeepingAPartialString) {
  auto buffer =
      std::make_shared<apache::thrift::transport::TMemoryBuffer>(makeTransportConfiguration());
  auto writer = makeProtocolFactory()->getProtocol(buffer);
  // The length announces kBulkBufferSize bytes, but only the 4 bytes of the next int follow.
  writer->writeI32(static_cast<int32_t>(kBulkBufferSize));
  writer->writeI32(7);  // far fewer bytes than announced
  TBulkStringBinaryProtocol reader(buffer);
  std::string text = "before";
  try {
    reader.readString(text);
    ADD_FAILURE() << "no exception";
  } catch (const apache::thrift::protocol::TProtocolException& e) {
    EXPECT_EQ(e.getType(), apache::thrift::protocol::TProtocolException::SIZE_LIMIT);
  }
  // Compared with == and its size printed, so a failure does not dump a huge partial string.
  EXPECT_TRUE(text == "before") << "changed to " << text.size() << " bytes";
}

// Places one named string into its own memory, and refuses the rest.
class PlaceOne : public DirectBulkTarget {
 public:
  PlaceOne(const std::string& wanted, std::vector<char>& memory) : wanted_(wanted), memory_(memory) {}
  // Records every size it is offered; it hands out memory only for the very object it was built
  // with (compared by address) and only when the size fits, and null otherwise, which makes the
  // protocol read as usual.
  void* placeFor(const std::string& destination, std::size_t size) override {
    asked.push_back(size);
    return &destination == &wanted_ && size <= memory_.size() ? memory_.data() : nullptr;
  }
  std::vector<std::size_t> asked;

 private:
  const std::string& wanted_;
  std::vector<char>& memory_;
};

TEST(BulkStringTest, ADirectTargetOfTheReadingThreadTakesTheStringsItPlaces) {
  auto buffer =
      std::make_shared<apache::thrift::transport::TMemoryBuffer>(makeTransportConfiguration());
  auto writer = makeProtocolFactory()->getProtocol(buffer);
  writer->writeString("placed");
  writer->writeString("not placed");
  writer->writeString("too long for the memory");
  writer->writeString("after the scope");
  TBulkStringBinaryProtocol bulk(buffer);
  apache::thrift::protocol::TProtocol& reader = bulk;

  std::string placed = "old", other, tooLong, after;
  std::vector<char> memory(10, '.');
  PlaceOne target(placed, memory);
  {
    // The target takes part only while this scope lives; after it, reads never consult placeFor.
    const DirectBulkScope scope(target);
    reader.readString(placed);
    reader.readString(other);
    std::string& wantedAgain = placed;  // the same string, longer than the memory
    // 23 bytes do not fit the 10 bytes of memory, so the target refuses and the string is read
    // normally into placed.
    reader.readString(wantedAgain);
  }
  reader.readString(after);
  EXPECT_EQ(std::string(memory.data(), 6), "placed");
  // Only the six bytes of the string are placed; no terminator is written after them.
  EXPECT_EQ(memory[6], '.') << "nothing past the string";
  EXPECT_EQ(other, "not placed");
  EXPECT_EQ(placed, "too long for the memory") << "refused by the target: read as usual";
  EXPECT_EQ(after, "after the scope");
  // One size per string read inside the scope: 6, then 10 for "not placed", then 23; none for the
  // read after it.
  EXPECT_EQ(target.asked, (std::vector<std::size_t>{6, 10, 23})) << "only inside the scope";
  EXPECT_EQ(DirectBulkScope::current(), nullptr);
}

}  // namespace
}  // namespace hsdig::contract
