/*
 * Renders rows as a padded table or as a JSON array. Untrusted fields go through TextEscaping in
 * both forms, and table widths are counted in code points of the escaped text, so multi-byte
 * characters still line up.
 */
#include "tools/hsdig-sessions/SessionsOutput.h"

#include <array>
#include <string>

#include "tools/hsdig-sessions/TextEscaping.h"

namespace hsdig::tools {

namespace {

constexpr std::size_t kColumns = 8;
using Line = std::array<std::string, kColumns>;

// Wraps any text as a complete JSON string literal.
std::string quoted(const std::string& text) {
  return "\"" + jsonStringContents(text) + "\"";
}

}  // namespace

void printTable(const std::vector<SessionRow>& rows, std::ostream& out) {
  if (rows.empty()) {
    out << "no sessions\n";
    return;
  }
  std::vector<Line> lines;
  lines.push_back(
      {"RESOURCE", "SESSION", "PID", "PROGRAM", "STATE", "AUTO-CLOSE", "PRIORITY", "DESCRIPTION"});
  for (const SessionRow& row : rows) {
    lines.push_back({row.resourceId, std::to_string(row.session), std::to_string(row.pid),
                     row.program ? terminalText(*row.program) : "-", row.alive ? "alive" : "dead",
                     row.autoClose, std::to_string(row.priority), terminalText(row.description)});
  }
  // The widths include the header line, so a column is never narrower than its title: PID takes
  // three columns even for pid 7.
  std::array<std::size_t, kColumns> widths{};
  for (const Line& line : lines) {
    for (std::size_t c = 0; c < kColumns; ++c) {
      widths[c] = std::max(widths[c], displayWidth(line[c]));
    }
  }
  for (const Line& line : lines) {
    std::string text;
    // Each cell is padded to its column's width plus two blanks: a 5-wide cell in an 8-wide column
    // gets 5 blanks.
    for (std::size_t c = 0; c < kColumns; ++c) {
      text += line[c];
      // The last column is not padded, so no line ends in blanks.
      if (c + 1 < kColumns) text.append(widths[c] - displayWidth(line[c]) + 2, ' ');
    }
    out << text << "\n";
  }
}

void printJson(const std::vector<SessionRow>& rows, std::ostream& out) {
  if (rows.empty()) {
    out << "[]\n";
    return;
  }
  out << "[\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SessionRow& row = rows[i];
    // Numbers are written bare and texts through quoted. Every object except the last is followed
    // by a comma, so the array stays valid JSON.
    out << "  {\"resource_id\": " << quoted(row.resourceId) << ", \"session\": " << row.session
        << ", \"pid\": " << row.pid
        << ", \"program\": " << (row.program ? quoted(*row.program) : "null")
        << ", \"alive\": " << (row.alive ? "true" : "false")
        << ", \"auto_close\": " << quoted(row.autoClose) << ", \"priority\": " << row.priority
        << ", \"description\": " << quoted(row.description) << "}"
        << (i + 1 < rows.size() ? ",\n" : "\n");
  }
  out << "]\n";
}

}  // namespace hsdig::tools
