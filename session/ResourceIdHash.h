// The resource id of a session: the set of devices it uses.
//
// One device: that device's 16-byte identifier. Several: the identifiers
// sorted ascending as GUIDs (the 32-bit, 16-bit and 16-bit fields, then the
// eight single bytes, each unsigned) and concatenated; the id is the 128-bit
// MurmurHash3 (x64 variant, seed 0x12345678) of those bytes. Every process
// derives the same id from the same devices, in whatever order it names
// them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "session/SessionTableTypes.h"

namespace hsdig::sessiontable {

inline constexpr uint32_t kResourceIdSeed = 0x12345678;

// MurmurHash3_x64_128: h1 then h2, each little-endian.
std::array<uint8_t, 16> murmurHash3x64_128(const void* data, std::size_t length, uint32_t seed);

// The id of a session over `devices`; the zero id for none.
ResourceId resourceIdOf(std::vector<ResourceId> devices);

// GUID order of two identifiers.
bool guidLess(const ResourceId& left, const ResourceId& right);

}  // namespace hsdig::sessiontable
