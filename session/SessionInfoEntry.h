// One entry of the session information table and its byte layout.
//
// Layout, little-endian, offsets in bytes (112 fixed bytes, then the texts):
//     0 u32  total length: 112 + strlen(description) + 1 + strlen(details) + 1
//     4      4 zero bytes
//     8      resourceId (16 bytes, as a GUID)
//    24 u64  owner's session handle (zero-extended)
//    32 i64  owner's process id
//    40 u64  owner's creation time
//    48 u64  closeHandle (0xFFFFFFFF: none)
//    56 u32  AutoCloseBehavior
//    60 u32  sessionKind
//    64 u64  accessMask
//    72 u64  extraValue (stored, not interpreted)
//    80 i32  priority
//    84      clientId (16 bytes)
//   100 u32  offset of description after byte 112 (0)
//   104 u32  offset of details after byte 112 (strlen(description) + 1)
//   108      4 zero bytes
//   112      description, NUL, details, NUL (UTF-8)
//
// Every process of the machine writes these bytes, and any of them may die
// half way through a change; decodeEntry() therefore believes nothing it
// reads: an entry is accepted only when its length stays inside what is
// available and its two texts end exactly where the offsets and the length
// say.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/SessionTableTypes.h"

namespace hsdig::sessiontable {

inline constexpr uint32_t kEntryFixedSize = 112;
inline constexpr uint32_t kEntryMinimumSize = kEntryFixedSize + 2;

struct SessionInfoView {
  // Where the entry starts, counted from the first entry, and its length;
  // filled by the table when reading.
  uint32_t offset = 0;
  uint32_t length = 0;

  ResourceId resourceId;
  OwnerKey key;
  uint64_t closeHandle = kNoCloseHandle;
  uint32_t behavior = 0;  // an AutoCloseBehavior; other values are kept as read
  uint32_t sessionKind = 0;
  uint64_t accessMask = 0;
  uint64_t extraValue = 0;
  int32_t priority = 0;
  std::array<uint8_t, 16> clientId{};
  std::string description;
  std::string details;

  // The length encodeEntry() gives this entry; above 0xFFFFFFFF when it
  // cannot be stored.
  uint64_t encodedLength() const;
};

// The entry's bytes. The texts end at their first NUL.
std::vector<uint8_t> encodeEntry(const SessionInfoView& entry);

// Reads the entry at `bytes`, of which `available` bytes belong to the
// table; nullopt when the bytes are not a whole, well-formed entry.
std::optional<SessionInfoView> decodeEntry(const uint8_t* bytes, uint64_t available);

}  // namespace hsdig::sessiontable
