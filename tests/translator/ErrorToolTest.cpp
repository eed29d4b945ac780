// hsdig-error: texts, exit statuses and usage, through the tool's function
// and through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "errors/translator/TranslatorSession.h"
#include "support/RunProgram.h"
#include "tools/hsdig-error/ErrorTool.h"

namespace hsdig::tools {
namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = runErrorTool(args, out, err, translator::TranslatorOptions{"/nonexistent"});
  return {status, out.str(), err.str()};
}

std::string staticText(int32_t code, int language) {
  translator::TranslatorSession session(translator::TranslatorOptions{"/nonexistent"});
  return session.staticDescription(code, language);
}

std::filesystem::path program() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "hsdig-error";
}

using test::ProgramRun;

// Runs the real program with `args`, its standard output and error going to
// files in `folder`.
ProgramRun runErrorProgram(const std::vector<std::string>& args, const test::TempFolder& folder) {
  std::vector<std::string> command{program().string()};
  command.insert(command.end(), args.begin(), args.end());
  return test::runProgram(command, folder);
}

TEST(ErrorTool, TextsAndExitStatuses) {
  const int32_t timedOut = static_cast<int32_t>(0xBFFA9157);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // exact, or empty to skip
  };
  const Case cases[] = {
      {{"0xBFFA9157", "--lang", "fr"}, kExitOk, staticText(timedOut, 1) + "\n"},
      {{"--lang", "de", "-1074097833"}, kExitOk, staticText(timedOut, 2) + "\n"},
      {{"0xbffa9157"}, kExitOk, staticText(timedOut, 0) + "\n"},
      {{"0xBFFA9403"}, kExitOk, staticText(-52003, 0) + "\n"},
      {{"-52003", "--lang", "ch"}, kExitOk, staticText(-52003, 5) + "\n"},
      {{"12345"}, kExitUnknownCode, "Error description not found\n"},
      {{"0"}, kExitOk, "\n"},
      {{}, kExitUsage, ""},
      {{"0xBFFA9157", "--lang", "xx"}, kExitUsage, ""},
      {{"0xBFFA9157", "--lang"}, kExitUsage, ""},
      {{"0xBFFA9157", "12"}, kExitUsage, ""},
      {{"0x1FFFFFFFF"}, kExitUsage, ""},
      {{"-2147483649"}, kExitUsage, ""},
      {{"12abc"}, kExitUsage, ""},
      {{"--bogus"}, kExitUsage, ""},
      {{"--list", "5"}, kExitUsage, ""},
      {{"5", "--description", "/nonexistent/file.json"}, kExitUsage, ""},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
    if (c.status == kExitUsage) {
      EXPECT_NE(r.err.find("hsdig-error"), std::string::npos) << r.err;
    }
  }
}

// Descriptions that cannot be used are refused with exit status 2 and a
// message that says what is wrong and where; nothing is printed as the text.
TEST(ErrorTool, UnusableDescriptionsAreRefusedSayingWhatAndWhere) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "a-folder");
  struct Case {
    const char* name;
    std::string content;  // the description file; a folder when "a-folder"
    int status;
    std::string err;  // a fragment of the message, after the file name
  };
  const std::string usable =
      R"({"translator":"mxlator_hsdig","translator_info":{"version":1,"is_debug":false,)"
      R"("ordered_data":[{"type":"usage","usage":"kUsageTypeParameterName","value":"wfm"}]}})";
  const Case cases[] = {
      {"truncated", usable.substr(0, 29), kExitUsage,
       ": description unreadable at byte 29: Missing a comma or '}' after an object member."},
      {"an array", R"([{"translator":"mxlator_hsdig"}])", kExitUsage,
       ": the description is an array, not a JSON object"},
      {"no translator", R"({"translator_info":{"version":1}})", kExitUsage,
       ": the description has no \"translator\" (the name of the translator that renders it)"},
      {"translator not a name", R"({"translator":5})", kExitUsage,
       ": \"translator\" is a number, not a name"},
      {"unknown translator", R"({"translator":"someone_else"})", kExitUsage,
       ": the translator cannot show the description: unknown translator: someone_else"},
      {"empty nested error", R"({"translator":"mxlator_hsdig","nested_error":[{}]})", kExitUsage,
       ": nested_error[0] has no \"code\""},
      {"nested error code not an integer",
       R"({"translator":"mxlator_hsdig","nested_error":[{"code":1},{"code":"x"}]})", kExitUsage,
       ": nested_error[1].code is a string, not a 32-bit status code"},
      {"nested errors not a list", R"({"translator":"mxlator_hsdig","nested_error":{}})",
       kExitUsage, ": nested_error is an object, not an array of errors"},
      {"deeper nested error",
       R"({"translator":"mxlator_hsdig","nested_error":[{"code":1,"nested_error":[5]}]})",
       kExitUsage, ": nested_error[0].nested_error[0] is a number, not an error object"},
      {"number beyond a double", R"({"translator":"mxlator_hsdig","v":1e400})", kExitUsage,
       ": description unreadable at byte 34: Number too big to be stored in double."},
      {"Latin-1 text", "{\"translator\":\"mxlator_hsdig\",\"v\":\"caf\xE9\"}", kExitUsage,
       ": description unreadable at byte 38: Invalid encoding in string."},
      {"empty file", "", kExitUsage, ": description unreadable at byte 0: The document is empty."},
      {"text after a zero byte", std::string(R"({"translator":"mxlator_hsdig"})") + '\0' + "{}",
       kExitUsage,
       ": description unreadable at byte 30: The document root must not be followed by other "
       "values."},
      {"a folder", "a-folder", kExitUsage, " is a directory, not a description file"},
      // 200 KB of brackets: a message, not a crash.
      {"nested 100000 levels deep",
       R"({"translator":"mxlator_hsdig","deep":)" + std::string(99999, '[') +
           std::string(99999, ']') + "}",
       kExitUsage, ": description unreadable at byte 236: nested deeper than 200 levels"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path =
        c.content == "a-folder"
            ? (folder.path() / "a-folder").string()
            : folder.write("d" + std::to_string(index++) + ".json", c.content).string();
    const std::string expected = "hsdig-error: " + path + c.err + "\n";
    ToolRun r = run({"0xBFFA0058", "--description", path});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, expected);
    ProgramRun p = runErrorProgram({"0xBFFA0058", "--description", path}, folder);
    EXPECT_TRUE(p.exited) << "signal " << p.status;
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, expected);
  }
  // The description the truncated one was cut from is shown.
  auto file = folder.write("usable.json", usable);
  ToolRun r = run({"0xBFFA0058", "--description", file.string()});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.out, staticText(static_cast<int32_t>(0xBFFA0058), 0) + "\n\nParameter name: wfm\n");
  EXPECT_EQ(r.err, "");
}

TEST(ErrorTool, ListAndHelp) {
  ToolRun list = run({"--list"});
  EXPECT_EQ(list.status, kExitOk);
  // The system's own codes with their name from the status table, the
  // infrastructure codes as callers see them, others by their text alone.
  EXPECT_NE(list.out.find("0xBFFA9157  -1074097833  TransportTimedOut: The connection to the "
                          "server timed out.\n"),
            std::string::npos);
  EXPECT_NE(list.out.find("0xBFFA9400  -1074097152  OutOfMemory: Not enough memory"),
            std::string::npos);
  EXPECT_NE(list.out.find("0xBFFA5001  -1074114559  The channel name or channel list"),
            std::string::npos);
  ToolRun help = run({"--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_NE(help.out.find("--description FILE"), std::string::npos);
}

// The real program, next to this test program in the build tree: the text on
// standard output and the exit status.
TEST(ErrorTool, ProgramPrintsTheTextAndExitsWithItsStatus) {
  test::TempFolder folder;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      // "Le délai d'attente de la connexion au serveur a expiré."
      {{"0xBFFA9157", "--lang", "fr"},
       0,
       "Le d\xC3\xA9lai d'attente de la connexion au serveur a expir\xC3\xA9.\n"},
      {{"777"}, 1, "Error description not found\n"},
      {{"--lang"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramRun p = runErrorProgram(c.args, folder);
    EXPECT_TRUE(p.exited) << "signal " << p.status;
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.out, c.out);
  }
}

}  // namespace
}  // namespace hsdig::tools
