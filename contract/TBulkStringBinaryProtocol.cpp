/*
 * Reads a string body whose length was already checked, by one of three routes: into memory placed
 * by the thread's current DirectBulkTarget, through the library's read, or into a fresh bulk
 * string that is then swapped into the destination.
 */
#include "contract/TBulkStringBinaryProtocol.h"

#include "contract/BulkBuffer.h"

namespace hsdig::contract {

uint32_t TBulkStringBinaryProtocol::readStringBodyOfCheckedSize(std::string& str, int32_t size) {
  if (DirectBulkTarget* target = DirectBulkScope::current()) {
    if (void* place = target->placeFor(str, static_cast<size_t>(size))) {
      str.clear();
      trans_->readAll(static_cast<uint8_t*>(place), static_cast<uint32_t>(size));
      return static_cast<uint32_t>(size);
    }
  }
  // The library's read is kept for strings below kBulkBufferSize and for destinations whose
  // capacity already holds the size.
  if (static_cast<size_t>(size) < kBulkBufferSize || str.capacity() >= static_cast<size_t>(size)) {
    return readStringBody(str, size);
  }
  std::string fresh = freshBulkString(static_cast<size_t>(size));
  trans_->readAll(reinterpret_cast<uint8_t*>(fresh.data()), static_cast<uint32_t>(size));
  str.swap(fresh);
  return static_cast<uint32_t>(size);
}

}  // namespace hsdig::contract
