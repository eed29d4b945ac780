// The values that name sessions, processes and devices in the machine-wide
// session information table, and the names every process derives from them.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace hsdig::sessiontable {

// Every shared object of the table is named from this base.
inline constexpr const char* kBaseName = "hsdigRemoteSessionInformation";

// closeHandle of an entry whose removal calls no close function.
inline constexpr uint64_t kNoCloseHandle = 0xFFFFFFFFu;

// One process for as long as it lives: a pid alone may be reused by a later
// process, the pair with the start time may not. The start time is the
// kernel's, in 100-ns units after boot. The all-zero identity is "none".
struct ProcessIdentity {
  int64_t processId = 0;
  uint64_t creationTime = 0;
  bool isNone() const noexcept { return processId == 0 && creationTime == 0; }
  friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
  friend auto operator<=>(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// One open session of one process.
struct OwnerKey {
  uint64_t sessionHandle = 0;
  ProcessIdentity owner;
  friend bool operator==(const OwnerKey&, const OwnerKey&) = default;
  friend auto operator<=>(const OwnerKey&, const OwnerKey&) = default;
};

// The set of devices a session uses, 16 bytes laid out as a GUID.
struct ResourceId {
  std::array<uint8_t, 16> bytes{};
  friend bool operator==(const ResourceId&, const ResourceId&) = default;
};

// Who may close a session to take its instrument over.
enum class AutoCloseBehavior : uint32_t { Never = 0, SameProcess = 1, AnyProcess = 2 };

// The close function a host registers: closes one session, returns a status.
using CloseFunction = int32_t (*)(uint32_t session);

// "_%d_%d_%d" of the session handle, the process id and the low 32 bits of
// the creation time, each as a signed decimal.
std::string ownerSuffix(const OwnerKey& key);

}  // namespace hsdig::sessiontable
