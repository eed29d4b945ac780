/*
 * Implements the hsdig-sessions command. runSessionsTool parses arguments into Options, checks how
 * they combine, and picks the table's place: a root folder or the machine-wide table. It then
 * lists or prunes. Both paths start from a snapshot taken by readTable: list prints it as rows,
 * and prune opens the table through the session layer only when it is in use.
 */
#include "tools/hsdig-sessions/SessionsTool.h"

#include <optional>

#include "errors/translator/TranslatorSession.h"
#include "session/SessionInformationManager.h"
#include "session/SessionTableReader.h"
#include "tools/hsdig-sessions/SessionRows.h"
#include "tools/hsdig-sessions/SessionsOutput.h"

namespace hsdig::tools {

namespace {

// The exit statuses described in the help text.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: hsdig-sessions [--json] [--prune] [--root FOLDER [--semaphore-prefix PREFIX]]\n";

constexpr const char* kHelp =
    "Lists the sessions of the machine-wide session table: resource id, session,\n"
    "owner pid and program, whether the owner lives, auto-close behaviour,\n"
    "priority and description. Reads the table without changing it.\n"
    "\n"
    "  --json                     one JSON array of objects instead of a table\n"
    "  --prune                    drop the sessions of owners that have ended, under\n"
    "                             the table's lock, and say how many were dropped\n"
    "  --root FOLDER              the table under FOLDER (holding shm/ and lock/)\n"
    "                             instead of the machine-wide one\n"
    "  --semaphore-prefix PREFIX  with --root: the prefix of that table's semaphore\n"
    "                             names, whose leftovers --prune removes\n"
    "  --help                     this text\n"
    "\n"
    "Exit status: 0 done, 1 the table cannot be read or pruned or is damaged\n"
    "(said on stderr), 2 bad usage.\n";

struct Options {
  bool json = false;
  bool prune = false;
  std::optional<std::string> root;
  std::optional<std::string> semaphorePrefix;
};

// The translated text of a refused operation, in English.
std::string textOf(const Status& status) {
  translator::TranslatorSession session(translator::TranslatorOptions{});
  std::string text;
  Status result;
  session.translate(status, 0, translator::kFlagPlain, text, result);
  // When the translator gives no text, the numeric code is shown instead, e.g. "status 5".
  if (text.empty()) text = "status " + std::to_string(status.code());
  return text;
}

// plural(1, "byte", "bytes") gives "1 byte"; 0 and 2 give "0 bytes" and "2 bytes".
std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The table of `place` read without changing it; nothing, said on `err`,
// when it cannot be read.
std::optional<sessiontable::SessionTableSnapshot> readTable(
    const sessiontable::SharedObjectPlace& place, std::ostream& err) {
  Status status;
  auto snapshot = sessiontable::readSessionTable(place, sessiontable::kBaseName, status);
  // Only a non-empty failure text stops here; the status passed to readSessionTable is not
  // consulted.
  if (!snapshot.failure.empty()) {
    err << "hsdig-sessions: " << snapshot.failure << "\n";
    return std::nullopt;
  }
  return snapshot;
}

int prune(const sessiontable::SharedObjectPlace& place, const Options& options, std::ostream& out,
          std::ostream& err) {
  // A table nobody has open has no owner left to drop (its next opener
  // starts it afresh), and one that does not exist is not created for
  // nothing.
  const auto snapshot = readTable(place, err);
  if (!snapshot) return kExitFailed;
  Status status;
  std::size_t dropped = 0;
  // For a table not in use, dropped stays 0 and the table is never opened, so the report says 0.
  if (snapshot->inUse) {
    // Opening the table is the session layer's clean-up: under the table
    // lock it removes the entries of ended owners and their pairing objects.
    sessiontable::SessionInformationObjects objects(place, sessiontable::kBaseName, status);
    // A null manager counts as failure even when status holds no error.
    if (status.isError() || objects.manager() == nullptr) {
      err << "hsdig-sessions: cannot prune the session table: " << textOf(status) << "\n";
      return kExitFailed;
    }
    // The count is what the opening clean-up removed, read back from the manager.
    dropped = objects.manager()->removedAtOpen();
  }
  if (options.json) {
    out << "{\"dropped\": " << dropped << "}\n";
  } else {
    out << "dropped " << plural(dropped, "session", "sessions") << " of ended owners\n";
  }
  return kExitOk;
}

int list(const sessiontable::SharedObjectPlace& place, const Options& options, std::ostream& out,
         std::ostream& err) {
  const auto snapshot = readTable(place, err);
  if (!snapshot) return kExitFailed;
  const auto rows = sessionRows(snapshot->entries, sessiontable::ProcessChecker());
  if (options.json) {
    printJson(rows, out);
  } else {
    printTable(rows, out);
  }
  // Rows are printed first, so a damaged table still shows its readable entries before the warning
  // and exit status 1.
  if (snapshot->damagedBytes != 0) {
    err << "hsdig-sessions: the session table is damaged: "
        << plural(snapshot->damagedBytes, "byte", "bytes") << " after "
        << plural(snapshot->entries.size(), "entry", "entries")
        << " are no entry (the next process that locks the table drops them)\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int runSessionsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  // Options may come in any order and may repeat; a repeated value option keeps its last value.
  // --help ends parsing at once, unless a bad argument comes before it.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      out << kUsage << "\n" << kHelp;
      return kExitOk;
    }
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--prune") {
      options.prune = true;
    } else if (arg == "--root" || arg == "--semaphore-prefix") {
      if (i + 1 == args.size()) {
        err << "hsdig-sessions: " << arg << " needs a value\n" << kUsage;
        return kExitUsage;
      }
      (arg == "--root" ? options.root : options.semaphorePrefix) = args[++i];
    } else {
      err << "hsdig-sessions: unknown argument '" << arg << "'\n" << kUsage;
      return kExitUsage;
    }
  }
  // An empty or relative root is refused before the table is touched.
  if (options.root && (options.root->empty() || options.root->front() != '/')) {
    err << "hsdig-sessions: --root '" << *options.root << "' is not an absolute folder\n" << kUsage;
    return kExitUsage;
  }
  if (options.semaphorePrefix && !options.root) {
    err << "hsdig-sessions: --semaphore-prefix needs --root\n" << kUsage;
    return kExitUsage;
  }
  // This check runs only once the prefix is known to come with --root.
  if (options.semaphorePrefix && options.semaphorePrefix->find('/') != std::string::npos) {
    err << "hsdig-sessions: --semaphore-prefix '" << *options.semaphorePrefix << "' holds a '/'\n"
        << kUsage;
    return kExitUsage;
  }
  const sessiontable::SharedObjectPlace place =
      options.root
          ? sessiontable::SharedObjectPlace(*options.root, options.semaphorePrefix.value_or(""))
          : sessiontable::SharedObjectPlace::machineWide();
  // --prune selects the mode; --json only changes the output's form in either mode.
  return options.prune ? prune(place, options, out, err) : list(place, options, out, err);
}

}  // namespace hsdig::tools
