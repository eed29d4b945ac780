// The contract's binary protocol for reading: the binary protocol with no
// string or container limit of its own, but with every announced length
// checked against the bytes left in the frame before any memory is taken.
//
// Every message travels in one frame that is complete (the server) or whose
// size is known (the client) before it is decoded, so a string or container
// that claims more bytes than the frame still holds cannot be valid: it is
// refused at once with TProtocolException SIZE_LIMIT, instead of allocating
// (and zeroing) what a hostile length asks for. The frame is known when the
// transport is a TMemoryBuffer holding exactly the frame's payload, or a
// transport that implements FrameBytesInterface; over any other transport
// lengths are read unchecked, as the library's protocol reads them.
//
// Writing is the library's binary protocol unchanged (strict form).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "contract/FrameBytesInterface.h"

namespace hsdig::contract {

class TFrameBoundedBinaryProtocol : public apache::thrift::protocol::TBinaryProtocol {
 public:
  explicit TFrameBoundedBinaryProtocol(
      std::shared_ptr<apache::thrift::transport::TTransport> trans);

  uint32_t readMessageBegin_virt(std::string& name,
                                 apache::thrift::protocol::TMessageType& messageType,
                                 int32_t& seqid) override;
  uint32_t readString_virt(std::string& str) override { return readBoundedString(str); }
  uint32_t readBinary_virt(std::string& str) override { return readBoundedString(str); }
  uint32_t readListBegin_virt(apache::thrift::protocol::TType& elemType, uint32_t& size) override;
  uint32_t readSetBegin_virt(apache::thrift::protocol::TType& elemType, uint32_t& size) override;
  uint32_t readMapBegin_virt(apache::thrift::protocol::TType& keyType,
                             apache::thrift::protocol::TType& valType, uint32_t& size) override;
  // Skipping (unknown fields, mistyped fields, the arguments of an unknown
  // method) reads through the bounded reads above, not the library's own.
  uint32_t skip_virt(apache::thrift::protocol::TType type) override {
    return apache::thrift::protocol::skip(static_cast<apache::thrift::protocol::TProtocol&>(*this),
                                          type);
  }

  // The same reads for callers that hold this class rather than a TProtocol.
  uint32_t readString(std::string& str) { return readBoundedString(str); }
  uint32_t readBinary(std::string& str) { return readBoundedString(str); }

 protected:
  // Reads the body of a string whose length was checked against the frame.
  virtual uint32_t readStringBodyOfCheckedSize(std::string& str, int32_t size) {
    return readStringBody(str, size);
  }

 private:
  uint32_t readBoundedString(std::string& str);
  // Throws TProtocolException SIZE_LIMIT `what` when fewer than `bytes`
  // bytes are left in the frame.
  void checkFits(uint64_t bytes, const char* what) const;
  // Reads a container's element count and checks that `bytesEach` bytes
  // for each element fit.
  uint32_t readContainerSize(uint32_t& size, int bytesEach);

  // At most one is set: where the bytes left in the frame are known.
  const apache::thrift::transport::TMemoryBuffer* memoryFrame_ = nullptr;
  const FrameBytesInterface* streamedFrame_ = nullptr;
};

}  // namespace hsdig::contract
