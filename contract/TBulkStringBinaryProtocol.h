// The contract's binary protocol for the end that receives large strings
// (waveform data of many megabytes).
//
// A string of at least kBulkStringSize bytes that does not fit the memory the
// destination already has is received into fresh memory the kernel may back
// with huge pages: touching a new 128 MiB string page by page costs several
// times more than the copy into it, with huge pages a fraction. Everything
// else, the bytes read and the checks included, is the contract's binary
// protocol (no size limits, strict reading off, strict writing on).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "contract/TFrameBoundedBinaryProtocol.h"

namespace hsdig::contract {

class TBulkStringBinaryProtocol : public TFrameBoundedBinaryProtocol {
 public:
  static constexpr int32_t kBulkStringSize = 4 << 20;

  explicit TBulkStringBinaryProtocol(std::shared_ptr<apache::thrift::transport::TTransport> trans)
      : TFrameBoundedBinaryProtocol(std::move(trans)) {}

 protected:
  uint32_t readStringBodyOfCheckedSize(std::string& str, int32_t size) override;
};

}  // namespace hsdig::contract
