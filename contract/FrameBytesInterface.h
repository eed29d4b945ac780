// What a framed transport tells the protocol above it: how many payload
// bytes of the frame being read are still to come.
#pragma once

#include <cstdint>

namespace hsdig::contract {

class FrameBytesInterface {
 public:
  virtual ~FrameBytesInterface() = default;
  // The payload bytes of the current frame not yet handed to the reader,
  // whether they are buffered already or still on their way.
  virtual uint64_t remainingFrameBytes() const = 0;
};

}  // namespace hsdig::contract
