// The contract's binary protocol for the end that receives large strings
// (waveform data of many megabytes).
//
// A string that the reading thread's DirectBulkTarget places is read
// straight into the memory it gives (BulkBuffer.h); else a bulk string that
// does not fit the memory the destination already has is received into a
// fresh bulk buffer. Everything else, the
// bytes read and the checks included, is the contract's binary protocol (no
// size limits, strict reading off, strict writing on).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "contract/TFrameBoundedBinaryProtocol.h"

namespace hsdig::contract {

class TBulkStringBinaryProtocol : public TFrameBoundedBinaryProtocol {
 public:
  explicit TBulkStringBinaryProtocol(std::shared_ptr<apache::thrift::transport::TTransport> trans)
      : TFrameBoundedBinaryProtocol(std::move(trans)) {}

 protected:
  uint32_t readStringBodyOfCheckedSize(std::string& str, int32_t size) override;
};

}  // namespace hsdig::contract
