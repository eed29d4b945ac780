// The two forms of the listing: an aligned table for people and one JSON
// document for scripts. Both escape the untrusted texts (TextEscaping.h).
#pragma once

#include <ostream>
#include <vector>

#include "tools/hsdig-sessions/SessionRows.h"

namespace hsdig::tools {

// A header line, then one line per row, columns aligned; "no sessions" when
// there is none.
void printTable(const std::vector<SessionRow>& rows, std::ostream& out);

// A JSON array with one object per row, keys in this order: "resource_id",
// "session", "pid", "program" (null when not readable), "alive",
// "auto_close", "priority", "description". "[]" when there is none.
void printJson(const std::vector<SessionRow>& rows, std::ostream& out);

}  // namespace hsdig::tools
