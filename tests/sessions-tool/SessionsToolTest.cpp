// hsdig-sessions as a separate process: its usage, the listing of missing,
// empty, hostile and damaged tables, a real owner seen alive, killed, seen
// dead and pruned, and listings that leave every file as it was. Every table
// is a test's own (a root folder and a semaphore prefix), handed to the tool
// with --root and --semaphore-prefix.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <string>
#include <vector>

#include "session/SessionInformationManager.h"
#include "support/RunProgram.h"
#include "sessiontable/FolderState.h"
#include "sessiontable/TablePlace.h"

namespace hsdig::sessiontable {
namespace {

using test::folderState;
using test::Peer;
using test::resource;
using test::TablePlace;

// Runs hsdig-sessions as a child process against tables that each test builds under its own root
// folder and semaphore prefix, and checks its exit code, standard output and standard error byte
// for byte. runTool starts the program with arguments that at() begins with --root and
// --semaphore-prefix. parseListing and find then pick a row out of the JSON listing by its
// resource id, which repeated16 spells. addSession fills a table through the library from this
// process, while Peer children own sessions from outside so that an owner can be killed. Every
// usage error ends with kUsageLine after its own message.
constexpr const char* kUsageLine =
    "usage: hsdig-sessions [--json] [--prune] [--root FOLDER [--semaphore-prefix PREFIX]]\n";

using ToolRun = test::ProgramRun;

// Runs hsdig-sessions with `args`, its output and errors caught in files.
ToolRun runTool(const std::vector<std::string>& args) {
  // A fresh folder for each run holds the files that catch this run's output, so one run's output
  // never mixes with another's.
  const test::TempFolder folder("hsdig-sessions-run");
  // HSDIG_SESSIONS names the program as the first element of the command, and the caller's
  // arguments follow it unchanged.
  std::vector<std::string> command = {HSDIG_SESSIONS};
  command.insert(command.end(), args.begin(), args.end());
  return test::runProgram(command, folder);
}

// Builds the arguments that point the tool at `place`'s table: --root and --semaphore-prefix come
// first, then `more` in order, so at(p, {"--prune"}) gives --root R --semaphore-prefix P --prune.
std::vector<std::string> at(const TablePlace& place, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--root", place.root(), "--semaphore-prefix", place.prefix()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The listing's JSON document; fails the test when it is not valid JSON
// (strings checked to be UTF-8) or not an array.
rapidjson::Document parseListing(const std::string& text) {
  rapidjson::Document document;
  // kParseValidateEncodingFlag makes RapidJSON reject strings that are not valid UTF-8, so a
  // listing that passes raw bytes through fails here. The explicit length also covers a NUL inside
  // the text.
  document.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
  EXPECT_FALSE(document.HasParseError()) << rapidjson::GetParseError_En(document.GetParseError())
                                         << " at byte " << document.GetErrorOffset() << " of\n"
                                         << text;
  // The array check only means something after a clean parse. The document is returned either way,
  // and find() copes with a listing that is not an array.
  if (!document.HasParseError()) {
    EXPECT_TRUE(document.IsArray());
  }
  return document;
}

// The object of the listing for `resourceId`, or nullptr.
const rapidjson::Value* find(const rapidjson::Document& listing, const std::string& resourceId) {
  // A failed or non-array listing yields nullptr, which the callers' ASSERT_NE turns into a test
  // failure instead of a crash.
  if (!listing.IsArray()) return nullptr;
  // Rows that are not objects, or that lack a string resource_id, are skipped, and the first match
  // wins.
  for (const auto& row : listing.GetArray()) {
    if (row.IsObject() && row.HasMember("resource_id") && row["resource_id"].IsString() &&
        resourceId == row["resource_id"].GetString()) {
      return &row;
    }
  }
  return nullptr;
}

// A resource id as the listing shows it: the two hex digits of the byte
// that fills all 16 bytes, 16 times.
std::string repeated16(const std::string& twoDigits) {
  std::string id;
  // For example, repeated16("5a") gives the 32 characters "5a5a…5a", the listing's spelling of
  // resource(0x5a).
  for (int i = 0; i < 16; ++i) id += twoDigits;
  return id;
}

void addSession(SessionInformationManager& manager, uint8_t id, uint32_t handle,
                AutoCloseBehavior behavior, int32_t priority, const std::string& description) {
  Status status;
  manager.lock(status);
  manager.addSession(resource(id), handle, kNoCloseHandle, behavior, 0, kAllAccess, 64, priority,
                     {}, description, "", status);
  // Unlocking comes before the ASSERT because ASSERT_EQ returns from this function on failure,
  // which would otherwise leave the table locked for the tool.
  manager.unlock();
  ASSERT_EQ(status.code(), 0);
}

TEST(SessionsToolUsage, HelpAndBadArguments) {
  const ToolRun help = runTool({"--help"});
  EXPECT_EQ(help.exitCode(), 0);
  // rfind with position 0 can only match at the start, so this checks that the help text begins
  // with the usage line.
  EXPECT_EQ(help.out.rfind(kUsageLine, 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--prune"), std::string::npos);
  EXPECT_EQ(help.err, "");

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The cases are an unknown flag, a stray word, a missing value, a relative root, a prefix
  // without a root, and a prefix holding a slash. Each must exit 2, print nothing on standard
  // output, and print its message and then the usage line on standard error.
  const Case cases[] = {
      {{"--bogus"}, "hsdig-sessions: unknown argument '--bogus'\n"},
      {{"--json", "list"}, "hsdig-sessions: unknown argument 'list'\n"},
      {{"--root"}, "hsdig-sessions: --root needs a value\n"},
      {{"--root", "relative/folder"},
       "hsdig-sessions: --root 'relative/folder' is not an absolute folder\n"},
      {{"--semaphore-prefix", "p_"}, "hsdig-sessions: --semaphore-prefix needs --root\n"},
      {{"--root", "/tmp", "--semaphore-prefix", "a/b"},
       "hsdig-sessions: --semaphore-prefix 'a/b' holds a '/'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode(), 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.message) + kUsageLine);
  }
}

TEST(SessionsToolListing, MissingAndEmptyTables) {
  // folderState gives an empty map both when the root is missing and when it is empty, so either
  // state passes the checks below.
  TablePlace place;
  // No table at all: nothing to show, and nothing created.
  for (const auto& [flag, expected] : std::vector<std::pair<std::string, std::string>>{
           {"", "no sessions\n"}, {"--json", "[]\n"}}) {
    SCOPED_TRACE("missing " + flag);
    // Without a flag the tool prints the plain table. The empty string is left out of the
    // arguments, because passing it would count as an unknown argument.
    const ToolRun run = runTool(flag.empty() ? at(place) : at(place, {flag}));
    EXPECT_EQ(run.exitCode(), 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    // Listing a missing table must not create its folders or files.
    EXPECT_TRUE(folderState(place.root()).empty());
  }
  // A table in use that holds no session.
  Status status;
  // Opening the objects creates the table and keeps it in use while `objects` lives, so the tool
  // finds an existing table with no entries.
  SessionInformationObjects objects(place.place(), kBaseName, status);
  ASSERT_EQ(status.code(), 0);
  for (const auto& [flag, expected] : std::vector<std::pair<std::string, std::string>>{
           {"", "no sessions\n"}, {"--json", "[]\n"}}) {
    SCOPED_TRACE("empty " + flag);
    const ToolRun run = runTool(flag.empty() ? at(place) : at(place, {flag}));
    EXPECT_EQ(run.exitCode(), 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
  // Nothing to prune in either, and a missing table is not created for it.
  TablePlace missing;
  const ToolRun pruned = runTool(at(missing, {"--prune"}));
  EXPECT_EQ(pruned.exitCode(), 0) << pruned.err;
  EXPECT_EQ(pruned.out, "dropped 0 sessions of ended owners\n");
  EXPECT_TRUE(folderState(missing.root()).empty());
}

TEST(SessionsToolListing, HostileDescriptionsGiveValidJsonAndAPlainTable) {
  struct Case {
    uint8_t id;
    const char* hex;
    std::string description;  // as stored
    std::string json;         // what the JSON string must decode to
    std::string table;        // how the table shows it
  };
  // In JSON, quotes, backslashes and control bytes are escaped by the encoder, and every byte that
  // is not valid UTF-8 decodes to U+FFFD, one per bad byte: the overlong pair gives two and the
  // encoded surrogate gives three. In the plain table, backslashes are doubled, while control
  // bytes, DEL, C1 controls and invalid bytes appear as backslash-x with two capital hex digits.
  // Valid multibyte text, the line separator included, passes through.
  const Case cases[] = {
      {60, "3c", "say \"hi\" \\ back", "say \"hi\" \\ back", "say \"hi\" \\\\ back"},
      {61, "3d", "bell\x07 esc\x1b[31m red\n next\ttab\x7f",
       "bell\x07 esc\x1b[31m red\n next\ttab\x7f",
       "bell\\x07 esc\\x1B[31m red\\x0A next\\x09tab\\x7F"},
      {62, "3e", "bad \xff\xfe end \xc3", "bad \xef\xbf\xbd\xef\xbf\xbd end \xef\xbf\xbd",
       "bad \\xFF\\xFE end \\xC3"},
      {63, "3f", "overlong \xc0\xaf surrogate \xed\xa0\x80",
       "overlong \xef\xbf\xbd\xef\xbf\xbd surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
       "overlong \\xC0\\xAF surrogate \\xED\\xA0\\x80"},
      {64, "40", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x94\xac",
       "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x94\xac", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x94\xac"},
      {65, "41",
       "C1 \xc2\x9b"
       "31m, line separator \xe2\x80\xa8.",
       "C1 \xc2\x9b"
       "31m, line separator \xe2\x80\xa8.",
       "C1 \\xC2\\x9B31m, line separator \xe2\x80\xa8."},
  };
  test::TableObjects table;
  ASSERT_EQ(table.status.code(), 0);
  for (const Case& c : cases) {
    // The id also serves as the session handle. Each case's id fixes the resource whose row must
    // carry its description.
    addSession(table.manager(), c.id, c.id, AutoCloseBehavior::Never, 0, c.description);
  }

  const ToolRun json = runTool(at(table.place, {"--json"}));
  EXPECT_EQ(json.exitCode(), 0) << json.err;
  // Nothing but the line ends is a control character, and every byte is
  // part of valid UTF-8 (checked by the parser for the strings, and the rest
  // is ASCII).
  for (unsigned char byte : json.out) {
    EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "byte " << static_cast<int>(byte);
  }
  const rapidjson::Document listing = parseListing(json.out);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.id));
    // c.hex is the id byte in hex (60 is 3c), so repeated16 finds that case's row.
    const rapidjson::Value* row = find(listing, repeated16(c.hex));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE((*row)["description"].IsString());
    EXPECT_EQ(
        std::string((*row)["description"].GetString(), (*row)["description"].GetStringLength()),
        c.json);
  }

  const ToolRun human = runTool(at(table.place));
  EXPECT_EQ(human.exitCode(), 0) << human.err;
  // The plain table must be just as free of control bytes, and also of DEL, which the JSON output
  // may carry raw.
  for (unsigned char byte : human.out) {
    EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "byte " << static_cast<int>(byte);
    EXPECT_NE(byte, 0x7f);
  }
  for (const Case& c : cases) {
    // Each description ends its line after two spaces of padding, so matching that whole tail
    // shows that nothing else was escaped or appended.
    EXPECT_NE(human.out.find("  " + c.table + "\n"), std::string::npos) << c.table;
  }
}

TEST(SessionsToolOwner, AliveThenKilledThenPruned) {
  test::TableObjects table;  // keeps the table in use after the owner dies
  ASSERT_EQ(table.status.code(), 0);
  addSession(table.manager(), 0x5b, 77, AutoCloseBehavior::Never, 0, "stays");
  // The owner: reserves 0x5a..5a, adds session 41 (AnyProcess, priority 3,
  // description "peer") and keeps running.
  Peer owner(table.place, {"hold", "90", "2", "3", "41"});
  // Waiting for "ready" means the peer has added its session before the first listing runs.
  ASSERT_EQ(owner.readLine(), "ready");
  // The peer was given 90, which is 0x5a, so its row carries this id.
  const std::string resourceId = repeated16("5a");

  {
    const ToolRun run = runTool(at(table.place, {"--json"}));
    ASSERT_EQ(run.exitCode(), 0) << run.err;
    const rapidjson::Document listing = parseListing(run.out);
    const rapidjson::Value* row = find(listing, resourceId);
    ASSERT_NE(row, nullptr) << run.out;
    EXPECT_EQ((*row)["session"].GetUint64(), 41u);
    EXPECT_EQ((*row)["pid"].GetInt64(), owner.pid());
    ASSERT_TRUE((*row)["program"].IsString());
    EXPECT_STREQ((*row)["program"].GetString(), "session_table_peer");
    EXPECT_TRUE((*row)["alive"].GetBool());
    EXPECT_STREQ((*row)["auto_close"].GetString(), "AnyProcess");
    EXPECT_EQ((*row)["priority"].GetInt(), 3);
    EXPECT_STREQ((*row)["description"].GetString(), "peer");
  }
  {
    const ToolRun run = runTool(at(table.place));
    ASSERT_EQ(run.exitCode(), 0) << run.err;
    // The plain table pads its columns: "41" is followed by seven spaces, so the session column is
    // nine characters wide before the pid.
    EXPECT_NE(run.out.find(resourceId + "  41       " + std::to_string(owner.pid())),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  session_table_peer  alive  AnyProcess  3         peer\n"),
              std::string::npos)
        << run.out;
  }

  // The pid is taken before the kill, because the listing must still show the dead owner's pid.
  const pid_t pid = owner.pid();
  owner.kill();
  owner.wait();
  {
    const ToolRun run = runTool(at(table.place, {"--json"}));
    ASSERT_EQ(run.exitCode(), 0) << run.err;
    const rapidjson::Document listing = parseListing(run.out);
    const rapidjson::Value* row = find(listing, resourceId);
    ASSERT_NE(row, nullptr) << run.out;
    EXPECT_EQ((*row)["pid"].GetInt64(), pid);
    // Once the owner is gone, program is null in JSON and "-" in the table, while this test
    // process's own 5b session stays alive.
    EXPECT_TRUE((*row)["program"].IsNull());
    EXPECT_FALSE((*row)["alive"].GetBool());
    const rapidjson::Value* mine = find(listing, repeated16("5b"));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE((*mine)["alive"].GetBool());
  }
  {
    const ToolRun run = runTool(at(table.place));
    ASSERT_EQ(run.exitCode(), 0) << run.err;
    EXPECT_NE(run.out.find("  -                   dead   AnyProcess  3         peer\n"),
              std::string::npos)
        << run.out;
  }
  // The ended owner's pairing semaphores are still there for the prune.
  EXPECT_FALSE(table.place.semaphores().empty());

  // --prune drops only the dead owner's entry and its pairing semaphores. The 5b session of this
  // live process stays, which leaves exactly one row afterwards.
  const ToolRun pruned = runTool(at(table.place, {"--prune"}));
  EXPECT_EQ(pruned.exitCode(), 0) << pruned.err;
  EXPECT_EQ(pruned.out, "dropped 1 session of ended owners\n");
  EXPECT_TRUE(table.place.semaphores().empty());
  {
    const ToolRun run = runTool(at(table.place, {"--json"}));
    ASSERT_EQ(run.exitCode(), 0) << run.err;
    const rapidjson::Document listing = parseListing(run.out);
    EXPECT_EQ(find(listing, resourceId), nullptr) << run.out;
    ASSERT_TRUE(listing.IsArray());
    EXPECT_EQ(listing.Size(), 1u);
  }
  // A second prune finds nothing, and with --json the count comes as an object instead of a
  // sentence.
  const ToolRun again = runTool(at(table.place, {"--prune", "--json"}));
  EXPECT_EQ(again.exitCode(), 0) << again.err;
  EXPECT_EQ(again.out, "{\"dropped\": 0}\n");
}

TEST(SessionsToolListing, ListingChangesNoFile) {
  test::TableObjects table;
  ASSERT_EQ(table.status.code(), 0);
  // A live SameProcess session of this process plus, below, a killed AnyProcess peer's entry: the
  // listing must report the ended owner as dead without repairing anything.
  addSession(table.manager(), 0x44, 5, AutoCloseBehavior::SameProcess, 1, "live");
  // An ended owner's entry, which every opening of the table would remove.
  Peer owner(table.place, {"hold", "69", "2", "0", "6"});
  ASSERT_EQ(owner.readLine(), "ready");
  owner.kill();
  owner.wait();
  // Snapshot of every file's bytes and modification time and of the semaphore names, taken after
  // the kill and compared after each listing.
  const auto files = folderState(table.place.root());
  const auto semaphores = table.place.semaphores();
  ASSERT_FALSE(files.empty());
  // The table is listed once plain and once with --json. Each listing must show the ended owner as
  // dead and leave the files and semaphores exactly as they were.
  for (const auto& [more, ended] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, "  dead  "}, {{"--json"}, "\"alive\": false"}}) {
    const ToolRun run = runTool(at(table.place, more));
    EXPECT_EQ(run.exitCode(), 0) << run.err;
    EXPECT_NE(run.out.find(ended), std::string::npos) << run.out;
    EXPECT_EQ(folderState(table.place.root()), files);
    EXPECT_EQ(table.place.semaphores(), semaphores);
  }
}

TEST(SessionsToolListing, DamagedAndCorruptTablesFail) {
  test::TableObjects table;
  ASSERT_EQ(table.status.code(), 0);
  addSession(table.manager(), 0x45, 1, AutoCloseBehavior::Never, 0, "whole");  // 112 + 6 + 1
  addSession(table.manager(), 0x46, 2, AutoCloseBehavior::Never, 0, "torn");   // 112 + 5 + 1
  const std::string shm =
      table.place.root() + "/shm/hsdigRemoteSessionInformationGrowableSharedMemory";
  {
    // The first entry, "whole", takes 112 + 6 + 1 = 119 bytes, so offset 4 + 119 is where "torn"
    // starts. Zeroing four bytes there gives it a zero length, which is no whole entry.
    const int fd = ::open((shm + "Contents4096").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const char zeros[4] = {};
    ASSERT_EQ(::pwrite(fd, zeros, 4, 4 + 119), 4);
    ::close(fd);
  }
  const auto files = folderState(table.place.root());
  // The tool still lists the readable first entry, then exits 1 and reports the 118 bytes of
  // "torn" (112 + 5 + 1). It drops nothing itself, as the unchanged files below show.
  const ToolRun damaged = runTool(at(table.place));
  EXPECT_EQ(damaged.exitCode(), 1);
  EXPECT_NE(damaged.out.find("  whole\n"), std::string::npos) << damaged.out;
  EXPECT_EQ(damaged.out.find("torn"), std::string::npos) << damaged.out;
  EXPECT_EQ(damaged.err,
            "hsdig-sessions: the session table is damaged: 118 bytes after 1 entry are no entry "
            "(the next process that locks the table drops them)\n");
  EXPECT_EQ(folderState(table.place.root()), files);

  {
    // 12345 is no power of two and lies below the 0xFFFFFFFF cap, so no growth can produce it. The
    // tool then refuses the whole table and prints no listing at all.
    const int fd = ::open((shm + "Size").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const uint32_t size = 12345;
    ASSERT_EQ(::pwrite(fd, &size, 4, 0), 4);
    ::close(fd);
  }
  const ToolRun corrupt = runTool(at(table.place, {"--json"}));
  EXPECT_EQ(corrupt.exitCode(), 1);
  EXPECT_EQ(corrupt.out, "");
  EXPECT_EQ(corrupt.err,
            "hsdig-sessions: the session table is corrupt: the stored contents size 12345 is "
            "none that growth makes\n");
}

}  // namespace
}  // namespace hsdig::sessiontable
