/*
 * Turns session-table entries into display rows. The resource id becomes hex, pid and liveness
 * come from the checker, the program name comes from programName, and the stored auto-close value
 * becomes a name.
 */
#include "tools/hsdig-sessions/SessionRows.h"

#include "tools/hsdig-sessions/ProcessName.h"

namespace hsdig::tools {

std::string autoCloseName(uint32_t behavior) {
  using sessiontable::AutoCloseBehavior;
  switch (static_cast<AutoCloseBehavior>(behavior)) {
    case AutoCloseBehavior::Never:
      return "Never";
    case AutoCloseBehavior::SameProcess:
      return "SameProcess";
    case AutoCloseBehavior::AnyProcess:
      return "AnyProcess";
  }
  // Any stored value outside the three enumerators ends up here: 7 gives "unknown(7)".
  return "unknown(" + std::to_string(behavior) + ")";
}

std::vector<SessionRow> sessionRows(const std::vector<sessiontable::SessionInfoView>& entries,
                                    const sessiontable::ProcessChecker& checker) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::vector<SessionRow> rows;
  rows.reserve(entries.size());
  for (const auto& entry : entries) {
    SessionRow row;
    for (uint8_t byte : entry.resourceId.bytes) {
      // Each byte gives two digits, high nibble first: 0x3A gives "3a".
      row.resourceId += kHex[byte >> 4];
      row.resourceId += kHex[byte & 0x0F];
    }
    row.session = entry.key.sessionHandle;
    row.pid = entry.key.owner.processId;
    Status ignored;
    // The checker's status detail is not used; only the boolean answer decides the row's state.
    row.alive = checker.isAlive(entry.key.owner, ignored);
    if (row.alive) {
      row.program = programName(row.pid);
      row.alive = checker.isAlive(entry.key.owner, ignored);
      if (!row.alive) row.program.reset();
    }
    row.autoClose = autoCloseName(entry.behavior);
    row.priority = entry.priority;
    row.description = entry.description;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace hsdig::tools
