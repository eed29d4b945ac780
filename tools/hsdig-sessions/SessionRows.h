// One row per entry of the session table, with what the entry's owner is now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/ProcessChecker.h"
#include "session/SessionInfoEntry.h"

namespace hsdig::tools {

struct SessionRow {
  std::string resourceId;  // the 16 stored bytes as 32 lower-case hex digits
  uint64_t session = 0;    // the owner's session handle
  int64_t pid = 0;
  // The owner's program name while it lives and can be read; untrusted text.
  std::optional<std::string> program;
  bool alive = false;
  std::string autoClose;  // "Never", "SameProcess", "AnyProcess" or "unknown(N)"
  int32_t priority = 0;
  std::string description;  // untrusted text
};

// The rows of `entries` in table order. An owner is alive by the session
// layer's own rule (`checker`: pid and start time, so a reused pid is dead).
// Its program name is read only while it lives, and kept only when the same
// process still lives after the read, so a pid reused meanwhile never lends
// its name to a dead owner.
std::vector<SessionRow> sessionRows(const std::vector<sessiontable::SessionInfoView>& entries,
                                    const sessiontable::ProcessChecker& checker);

// The name of an auto-close behaviour value as stored.
std::string autoCloseName(uint32_t behavior);

}  // namespace hsdig::tools
