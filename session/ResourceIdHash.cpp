/*
 * Computes a session's resource id from its device identifiers: one id passes through unchanged,
 * several are put in GUID order, concatenated and hashed with 128-bit MurmurHash3, so the result
 * does not depend on the order the devices were named in.
 */
#include "session/ResourceIdHash.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace hsdig::sessiontable {

namespace {

uint64_t rotl64(uint64_t x, int r) {
  // Only called with shifts 27, 31 and 33, so both shift amounts stay within 1 to 63.
  return (x << r) | (x >> (64 - r));
}

uint64_t fmix64(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

uint64_t load64(const uint8_t* p) {
  // memcpy reads the eight bytes in host byte order without needing an aligned address.
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

std::array<uint8_t, 16> murmurHash3x64_128(const void* data, std::size_t length, uint32_t seed) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  const std::size_t blocks = length / 16;
  uint64_t h1 = seed;
  uint64_t h2 = seed;
  constexpr uint64_t c1 = 0x87c37b91114253d5ULL;
  constexpr uint64_t c2 = 0x4cf5ad432745937fULL;

  // Each 16-byte block feeds its first eight bytes into h1 and its last eight into h2.
  for (std::size_t i = 0; i < blocks; ++i) {
    uint64_t k1 = load64(bytes + i * 16);
    uint64_t k2 = load64(bytes + i * 16 + 8);
    k1 *= c1;
    k1 = rotl64(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    h1 = rotl64(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= c2;
    k2 = rotl64(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    h2 = rotl64(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
  }

  const uint8_t* tail = bytes + blocks * 16;
  const std::size_t rest = length & 15;
  uint64_t k1 = 0;
  uint64_t k2 = 0;
  // Tail bytes 9 to 15 go into k2 and bytes 1 to 8 into k1: a 20-byte input has one block and a
  // 4-byte tail that fills only k1, while a 16-byte input skips both tail steps.
  for (std::size_t i = rest; i > 8; --i) k2 ^= uint64_t{tail[i - 1]} << ((i - 9) * 8);
  if (rest > 8) {
    k2 *= c2;
    k2 = rotl64(k2, 33);
    k2 *= c1;
    h2 ^= k2;
  }
  for (std::size_t i = std::min<std::size_t>(rest, 8); i > 0; --i) {
    k1 ^= uint64_t{tail[i - 1]} << ((i - 1) * 8);
  }
  if (rest > 0) {
    k1 *= c1;
    k1 = rotl64(k1, 31);
    k1 *= c2;
    h1 ^= k1;
  }

  // Mixing in the length separates inputs that differ only by trailing zero bytes, whose tail
  // words would otherwise leave h1 unchanged.
  h1 ^= length;
  h2 ^= length;
  h1 += h2;
  h2 += h1;
  h1 = fmix64(h1);
  h2 = fmix64(h2);
  h1 += h2;
  h2 += h1;

  std::array<uint8_t, 16> out{};
  std::memcpy(out.data(), &h1, 8);
  std::memcpy(out.data() + 8, &h2, 8);
  return out;
}

bool guidLess(const ResourceId& left, const ResourceId& right) {
  auto fields = [](const ResourceId& id) {
    uint32_t data1;
    uint16_t data2, data3;
    // The fields are read in host byte order and compared as unsigned numbers, then data4 byte by
    // byte, with the tuple giving lexicographic order.
    std::memcpy(&data1, id.bytes.data(), 4);
    std::memcpy(&data2, id.bytes.data() + 4, 2);
    std::memcpy(&data3, id.bytes.data() + 6, 2);
    std::array<uint8_t, 8> data4;
    std::memcpy(data4.data(), id.bytes.data() + 8, 8);
    return std::make_tuple(data1, data2, data3, data4);
  };
  return fields(left) < fields(right);
}

// The list is taken by value, so sorting leaves the caller's list as it was.
ResourceId resourceIdOf(std::vector<ResourceId> devices) {
  if (devices.empty()) return {};
  // A single device is answered as is and not hashed; duplicates are not removed, so one device
  // named twice is hashed as 32 bytes.
  if (devices.size() == 1) return devices.front();
  std::sort(devices.begin(), devices.end(), guidLess);
  std::vector<uint8_t> joined;
  joined.reserve(devices.size() * 16);
  for (const auto& device : devices) {
    joined.insert(joined.end(), device.bytes.begin(), device.bytes.end());
  }
  ResourceId id;
  id.bytes = murmurHash3x64_128(joined.data(), joined.size(), kResourceIdSeed);
  return id;
}

}  // namespace hsdig::sessiontable
