/*
 * Overrides the binary protocol's length-reading entry points so that each announced string or
 * container size is compared with the bytes left in the current frame before anything is read. The
 * constructor finds once where those bytes are known, and checkFits turns a length beyond them
 * into a SIZE_LIMIT refusal. Strings go through readBoundedString, whose body read a subclass may
 * replace. Lists, sets and maps go through readContainerSize with a minimum byte count per
 * element.
 */
#include "contract/TFrameBoundedBinaryProtocol.h"

#include <algorithm>
#include <limits>

#include <thrift/protocol/TProtocolException.h>

namespace hsdig::contract {

using apache::thrift::protocol::TMessageType;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;

TFrameBoundedBinaryProtocol::TFrameBoundedBinaryProtocol(
    std::shared_ptr<apache::thrift::transport::TTransport> trans)
    : TBinaryProtocolT(std::move(trans), /*string_size_limit=*/0, /*container_size_limit=*/0,
                       /*strict_read=*/false, /*strict_write=*/true) {
  // A TMemoryBuffer is looked for first, and a FrameBytesInterface only when that fails, so at
  // most one of the two members is set.
  memoryFrame_ = dynamic_cast<const apache::thrift::transport::TMemoryBuffer*>(trans_);
  if (memoryFrame_ == nullptr) streamedFrame_ = dynamic_cast<const FrameBytesInterface*>(trans_);
}

void TFrameBoundedBinaryProtocol::checkFits(uint64_t bytes, const char* what) const {
  // With no known frame, left stays the largest uint64_t, so no length is refused here.
  uint64_t left = std::numeric_limits<uint64_t>::max();
  if (memoryFrame_ != nullptr) {
    left = memoryFrame_->available_read();
  } else if (streamedFrame_ != nullptr) {
    left = streamedFrame_->remainingFrameBytes();
  }
  if (bytes > left) throw TProtocolException(TProtocolException::SIZE_LIMIT, what);
}

uint32_t TFrameBoundedBinaryProtocol::readBoundedString(std::string& str) {
  int32_t size = 0;
  const uint32_t header = readI32(size);
  if (size < 0) throw TProtocolException(TProtocolException::NEGATIVE_SIZE);
  // Checked before readStringBodyOfCheckedSize is called, so an override never sees a size larger
  // than the frame holds.
  checkFits(static_cast<uint64_t>(size), "String length exceeds the frame");
  return header + readStringBodyOfCheckedSize(str, size);
}

uint32_t TFrameBoundedBinaryProtocol::readMessageBegin_virt(std::string& name,
                                                            TMessageType& messageType,
                                                            int32_t& seqid) {
  // The library's readMessageBegin, with the name read through the bounded
  // string read; both header forms are accepted (strict reading is off).
  int32_t sz = 0;
  uint32_t result = readI32(sz);
  if (sz < 0) {
    // A negative first word is the strict header: its version bits must match VERSION_1, and its
    // low byte is the message type.
    if ((sz & static_cast<int32_t>(VERSION_MASK)) != static_cast<int32_t>(VERSION_1)) {
      throw TProtocolException(TProtocolException::BAD_VERSION, "Bad version identifier");
    }
    messageType = static_cast<TMessageType>(sz & 0x000000ff);
    result += readBoundedString(name);
    result += readI32(seqid);
    return result;
  }
  // In the old header form the word is the name's length; it is checked like any string but read
  // by readStringBody directly, bypassing the subclass hook.
  checkFits(static_cast<uint64_t>(sz), "String length exceeds the frame");
  result += readStringBody(name, sz);
  int8_t type = 0;
  result += readByte(type);
  messageType = static_cast<TMessageType>(type);
  result += readI32(seqid);
  return result;
}

uint32_t TFrameBoundedBinaryProtocol::readContainerSize(uint32_t& size, int bytesEach) {
  int32_t announced = 0;
  const uint32_t result = readI32(announced);
  if (announced < 0) throw TProtocolException(TProtocolException::NEGATIVE_SIZE);
  size = static_cast<uint32_t>(announced);
  // Example: a map of i32 to i32 announced with 1,000,000 entries needs at least 8,000,000 bytes.
  // The max with 1 stops a zero minimum from letting any count pass.
  const auto bytes = uint64_t{size} * static_cast<uint64_t>(std::max(bytesEach, 1));
  if (memoryFrame_ == nullptr && streamedFrame_ == nullptr) {
    // No frame known: the library's own bound, the message size limit.
    trans_->checkReadBytesAvailable(static_cast<long>(bytes));
  } else {
    // Every element takes at least one byte on the wire, even an empty
    // record (its stop field).
    checkFits(bytes, "Container size exceeds the frame");
  }
  return result;
}

uint32_t TFrameBoundedBinaryProtocol::readListBegin_virt(TType& elemType, uint32_t& size) {
  int8_t type = 0;
  uint32_t result = readByte(type);
  elemType = static_cast<TType>(type);
  return result + readContainerSize(size, getMinSerializedSize(elemType));
}

uint32_t TFrameBoundedBinaryProtocol::readSetBegin_virt(TType& elemType, uint32_t& size) {
  // Sets have the same header layout as lists, so the same bounded read serves them.
  return readListBegin_virt(elemType, size);
}

uint32_t TFrameBoundedBinaryProtocol::readMapBegin_virt(TType& keyType, TType& valType,
                                                        uint32_t& size) {
  int8_t key = 0, value = 0;
  uint32_t result = readByte(key);
  result += readByte(value);
  keyType = static_cast<TType>(key);
  valType = static_cast<TType>(value);
  // Each entry takes at least one key and one value, so the two minimum sizes add up.
  return result +
         readContainerSize(size, getMinSerializedSize(keyType) + getMinSerializedSize(valType));
}

}  // namespace hsdig::contract
