// Rendering a status into text: the json1 form, attribute and enum names,
// languages, nested errors, the retry chain, UTF-8 text and sessions used
// from several threads.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"
#include "errors/ErrorDescription.h"
#include "errors/Status.h"
#include "errors/StatusCodes.h"
#include "errors/translator/Json1Formatter.h"
#include "errors/translator/Translator.h"
#include "errors/translator/TranslatorSession.h"

namespace hsdig::translator {
namespace {

constexpr int32_t ivi(uint32_t code) {
  return static_cast<int32_t>(code);
}
// Both codes are written in unsigned hex and stored as the signed values the session takes.
constexpr int32_t kInvalidOption = ivi(0xBFFA004C);
constexpr int32_t kTimedOut = ivi(0xBFFA9157);

// A description with the given ordered_data items (JSON text of the array).
std::string describe(const std::string& items, const std::string& extra = "") {
  // Builds a description for the built-in translator. items becomes translator_info.ordered_data,
  // and extra is spliced in after translator_info, so extra must begin with a comma:
  // describe("[]", ",\"x\":1") ends in "\"ordered_data\":[]},\"x\":1}".
  return R"({"translator":"mxlator_hsdig","translator_info":{"version":1,"is_debug":false,"ordered_data":)" +
         items + "}" + extra + "}";
}

class Translate : public testing::Test {
 protected:
  std::string staticText(int32_t code, int language = 0) {
    return session.staticDescription(code, language);
  }
  std::string full(int32_t code, const std::string& json, int language = 0,
                   uint32_t flags = kFlagPlain) {
    // Keeps only the text of the rendering; attempts, complete and failure are dropped.
    return session.render(code, json, language, flags).text;
  }
  TranslatorSession session;
};

TEST_F(Translate, UsageItemsShowAttributeNamesEnumNamesAndValues) {
  struct ItemCase {
    const char* name;
    const char* item;
    const char* line;
  };
  // Each item is rendered alone. An id in the attribute table shows by name and any other id as
  // eight hex digits (-1 as 0xFFFFFFFF). An enum value shows its name where the table has one,
  // arrays are joined by ", ", and a usage key with no text shows the key itself.
  const ItemCase cases[] = {
      {"attribute id in the table",
       R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1050005,"value_type":"int32_t"})",
       "Attribute: SIMULATE"},
      {"attribute id not in the table",
       R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1234567,"value_type":"int32_t"})",
       "Attribute: 0x0012D687"},
      {"negative attribute id",
       R"({"type":"usage","usage":"kUsageTypeAffectedAttribute","value":-1})",
       "Affected attribute: 0xFFFFFFFF"},
      {"array of attribute ids",
       R"({"type":"usage","usage":"kUsageTypeConflictingAttr","value":[1050005,1199999,11]})",
       "Conflicting attribute: SIMULATE, SECM_ATTR_LANGUAGE, 0x0000000B"},
      {"enum value with a name",
       R"({"type":"usage","usage":"kUsageTypeRequestedValue","value":3,"value_type":{"type":"enum","id":1199999}})",
       "Requested value: jp"},
      {"enum value without a name",
       R"({"type":"usage","usage":"kUsageTypeRequestedValue","value":42,"value_type":{"type":"enum","id":1199999}})",
       "Requested value: 42"},
      {"enum of an unknown attribute",
       R"({"type":"usage","usage":"kUsageTypeRequestedValue","value":3,"value_type":{"type":"enum","id":77}})",
       "Requested value: 3"},
      {"text value",
       R"({"type":"usage","usage":"kUsageTypeFilePath","value":"/tmp/a b","value_type":"string"})",
       "File path: /tmp/a b"},
      {"array of texts", R"({"type":"usage","usage":"kUsageTypeDevice","value":["Dev1","Dev2"]})",
       "Device: Dev1, Dev2"},
      {"64-bit value beyond a double",
       R"({"type":"usage","usage":"kUsageTypeRequestedValue","value":9007199254740993,"value_type":"uint64_t"})",
       "Requested value: 9007199254740993"},
      {"largest unsigned 64-bit value",
       R"({"type":"usage","usage":"kUsageTypeRequestedValue","value":18446744073709551615})",
       "Requested value: 18446744073709551615"},
      {"fraction", R"({"type":"usage","usage":"kUsageTypeRequestedValue","value":0.25})",
       "Requested value: 0.25"},
      {"boolean", R"({"type":"usage","usage":"kUsageTypeRequestedValue","value":true})",
       "Requested value: true"},
      {"unknown usage key shows the key", R"({"type":"usage","usage":"kNoSuchKey","value":1})",
       "kNoSuchKey: 1"},
      {"elaboration", R"({"type":"elaboration","usage":"kSidlRepeatedTag"})",
       "Repeated DriverSetup tag."},
      {"elaboration that is its own text",
       R"({"type":"elaboration","usage":"Oversized session information table data section"})",
       "Oversized session information table data section"},
      {"header", R"({"type":"header","usage":"kSidlInvalidTag"})", "Invalid DriverSetup tag"},
      {"items in order, an empty item as a blank line",
       R"({"type":"elaboration","usage":"kSidlInvalidTag"},{"type":"empty"},)"
       R"({"type":"usage","usage":"kUsageTypeRequestedValue","value":"x"})",
       "Invalid DriverSetup tag\n\nRequested value: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every rendering is the static text, a blank line, then the item lines, so only the part
    // after "\n\n" varies between cases.
    EXPECT_EQ(full(kInvalidOption, describe(std::string("[") + c.item + "]")),
              staticText(kInvalidOption) + "\n\n" + c.line);
  }
}

TEST_F(Translate, MappedCodesReadTheirOriginalDescription) {
  EXPECT_EQ(staticText(ivi(0xBFFA9400)), staticText(-52000));
  EXPECT_EQ(staticText(ivi(0xBFFA9403)), "An internal error occurred.");
  EXPECT_EQ(staticText(ivi(0xBFFA94FF)), "Error description not found");
}

TEST_F(Translate, ZeroCodeGivesNoText) {
  // Code 0 gives empty text both with an empty ordered_data and with no description at all.
  EXPECT_EQ(full(0, describe("[]")), "");
  EXPECT_EQ(full(0, ""), "");
}

TEST_F(Translate, NestedErrorsFollowIndentedByThreeSpacesPerLevel) {
  // Builds three levels, outer holding inner holding innermost, each carrying the items added to
  // it.
  Status outer(kInvalidOption);
  description::addElaboration(outer, "kSidlInvalidTag");
  description::addUsage(outer, "kUsageTypeRequestedValue", "Bogus");
  Status inner(-52006);
  description::addUsage(inner, "kUsageTypeFilePath", "/x");
  Status innermost(ivi(0xBFFA9157));
  description::addNestedError(inner, innermost);
  description::addNestedError(outer, inner);

  // The text is replaced, and the status entry point leaves the result alone.
  std::string text = "old";
  Status result;
  // translate overwrites text, replacing "old", and result must stay at code 0.
  session.translate(outer, 0, kFlagPlain, text, result);
  EXPECT_EQ(result.code(), 0);
  // Each nested level follows a blank line and is indented three more spaces: none for outer,
  // three for inner, six for innermost. An elaboration and the usage after it share one block,
  // separated by a single newline.
  EXPECT_EQ(text, staticText(kInvalidOption) +
                      "\n\nInvalid DriverSetup tag\nRequested value: Bogus"
                      "\n\n   " +
                      staticText(-52006) +
                      "\n\n   File path: /x"
                      "\n\n      " +
                      staticText(ivi(0xBFFA9157)));
}

TEST_F(Translate, DebugItemsShowWhenTheDescriptionOrTheCallerAsks) {
  Status status(kInvalidOption);
  description::addUsage(status, "kUsageTypeRequestedValue", 5);
  // A member the translator does not know; it appears only in debug output, as rest_of_input_json.
  status.description().AddMember("extra", 1, status.description().GetAllocator());
  std::string base = staticText(kInvalidOption) + "\n\nRequested value: 5";

  EXPECT_EQ(full(status.code(), status.descriptionJson()), base);
  std::string debug = full(status.code(), status.descriptionJson(), 0, kFlagPlain | kFlagDebug);
  // Debug output begins with the plain text, followed by the Component, File and Line lines; the
  // file and line values are not pinned.
  EXPECT_EQ(debug.rfind(base + "\nComponent: hsdigRemote\nFile: ", 0), 0u) << debug;
  EXPECT_NE(debug.find("\nLine: "), std::string::npos);
  EXPECT_NE(debug.find("\nrest_of_input_json: {\"extra\":1}"), std::string::npos) << debug;

  // Marking the description itself as debug must give the same text without kFlagDebug.
  description::prepare(status, true);
  status.description()["translator_info"]["is_debug"] = true;
  EXPECT_EQ(full(status.code(), status.descriptionJson()), debug);
}

TEST_F(Translate, FormatOtherThanJson1AnswersMinus52029AndAStaticText) {
  std::string json = describe(R"([{"type":"usage","usage":"kUsageTypeRequestedValue","value":1}])");
  try {
    // Called directly, the translator refuses "json2" and reports kUnsupportedDescriptionFormat.
    session.translator(kBuiltInTranslatorName).getDynamicDesc(json, 0, 0, "json2");
    FAIL() << "json2 was accepted";
  } catch (const TranslationFailure& failure) {
    EXPECT_EQ(failure.code(), status::kUnsupportedDescriptionFormat);
  }
  // Through render, the same refusal is absorbed: a second attempt gives the static text, and the
  // result counts as complete.
  Translation t = session.render(kInvalidOption, json, 0, kFlagPlain, "json2");
  EXPECT_TRUE(t.complete);
  EXPECT_EQ(t.attempts, 2);
  EXPECT_EQ(t.text, staticText(kInvalidOption));
}

// The json1 form cannot show a description whose nested errors are no list.
std::string unshowableDescription() {
  // Gives nested_error as a number, where the json1 form needs a list.
  return describe("[]", R"(,"nested_error":5)");
}

TEST_F(Translate, RetryChain) {
  struct RetryCase {
    const char* name;
    std::string json;
    uint32_t flags;
    int attempts;
    bool complete;
    bool staticOnly;  // the text is exactly the static description
  };
  const std::string noTranslator = R"({"translator_info":{"version":1,"ordered_data":[]}})";
  const std::string otherTranslator = R"({"translator":"someone_else","translator_info":{}})";
  // attempts counts the renderings tried. An unshowable description needs two with kFlagPlain and
  // three when debug is also asked. Descriptions that cannot be read at all (over 200 levels, not
  // JSON, no translator or another one) reach the static text only on the third. With flags 0,
  // nothing follows the first failure.
  const RetryCase cases[] = {
      {"unshowable, plain: the static form", unshowableDescription(), kFlagPlain, 2, true, true},
      {"unshowable, plain and debug: debug dropped, then static", unshowableDescription(),
       kFlagPlain | kFlagDebug, 3, true, true},
      {"unshowable, no fallbacks allowed", unshowableDescription(), 0, 1, false, false},
      {"nested beyond 200 levels: only the code-only form works",
       describe("[]", R"(,"deep":)" + std::string(300, '[') + std::string(300, ']')), kFlagPlain, 3,
       true, true},
      {"no translator key: only the code-only form works", noTranslator, kFlagPlain, 3, true, true},
      {"unknown translator: only the code-only form works", otherTranslator, kFlagPlain, 3, true,
       true},
      {"not JSON: only the code-only form works", "{broken", kFlagPlain, 3, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Translation t = session.render(kInvalidOption, c.json, 0, c.flags);
    EXPECT_EQ(t.attempts, c.attempts);
    EXPECT_EQ(t.complete, c.complete);
    if (c.staticOnly) {
      EXPECT_EQ(t.text, staticText(kInvalidOption));
    }
    // An incomplete rendering keeps the static text as its head, appends the failure's message
    // (here one about nested errors), and carries a nonzero failure code.
    if (!c.complete) {
      // The static description, then what went wrong.
      std::string head = staticText(kInvalidOption) + "\n\n";
      EXPECT_EQ(t.text.rfind(head, 0), 0u) << t.text;
      EXPECT_NE(t.text.find("nested"), std::string::npos) << t.text;
      EXPECT_NE(t.failure.code(), 0);
    }
  }
}

TEST_F(Translate, MissingTranslatorKeyWithoutFallbacksIsReported) {
  // Flags 0 allow no fallback, so the text is "Error description not found", a blank line, then
  // the reason.
  Translation t = session.render(kInvalidOption, R"({"translator_info":{}})", 0, 0);
  EXPECT_FALSE(t.complete);
  EXPECT_EQ(t.text, "Error description not found\n\ncould not find translator key in json");
}

// Each of the six languages has its own text; any other reads English. The
// conversion flags ask for the language's system code page, which is UTF-8
// on this system in every language: texts and the values they show keep
// their UTF-8 bytes, as they do without conversion.
TEST_F(Translate, EveryLanguageKeepsUtf8AndOthersReadEnglish) {
  // "/tmp/café/日本"
  const std::string path = "/tmp/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC";
  std::string json = describe(
      R"([{"type":"usage","usage":"kUsageTypeFilePath","value":"/tmp/caf\u00e9/\u65e5\u672c"}])");
  struct PageCase {
    int language;
    const char* expected;  // the static text of kTimedOut
  };
  const PageCase cases[] = {
      {0, "The connection to the server timed out."},
      // "Le délai d'attente de la connexion au serveur a expiré."
      {1, "Le d\xC3\xA9lai d'attente de la connexion au serveur a expir\xC3\xA9."},
      // "Bei der Verbindung zum Server wurde das Zeitlimit überschritten."
      {2,
       "Bei der Verbindung zum Server wurde das Zeitlimit \xC3\xBC"
       "berschritten."},
      // "サーバへの接続がタイムアウトしました。"
      {3,
       "\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90\xE3\x81\xB8\xE3\x81\xAE\xE6\x8E\xA5\xE7\xB6\x9A"
       "\xE3\x81\x8C\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\xA0\xE3\x82\xA2\xE3\x82\xA6\xE3\x83\x88"
       "\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"},
      // "서버 연결 시간이 초과되었습니다."
      {4,
       "\xEC\x84\x9C\xEB\xB2\x84 \xEC\x97\xB0\xEA\xB2\xB0 \xEC\x8B\x9C\xEA\xB0\x84\xEC\x9D\xB4 "
       "\xEC\xB4\x88\xEA\xB3\xBC\xEB\x90\x98\xEC\x97\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4."},
      // "与服务器的连接超时。"
      {5,
       "\xE4\xB8\x8E\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE7\x9A\x84\xE8\xBF\x9E\xE6\x8E\xA5"
       "\xE8\xB6\x85\xE6\x97\xB6\xE3\x80\x82"},
      {6, "The connection to the server timed out."},
      {7, "The connection to the server timed out."},
      {-1, "The connection to the server timed out."},
      {1000, "The connection to the server timed out."},
  };
  // Both flag sets must give identical bytes for every language.
  for (const uint32_t flags : {kConversionFlags, kFlagPlain}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "language " << c.language << ", flags " << flags);
      const std::string text = full(kTimedOut, json, c.language, flags);
      EXPECT_EQ(text.rfind(std::string(c.expected) + "\n\n", 0), 0u) << text;
      EXPECT_TRUE(text.ends_with(path)) << text;
      // Languages 1 to 5 also translate the "File path" label, so only the head and tail are
      // checked for them. Outside that range the whole text must be English.
      if (c.language < 1 || c.language > 5) {
        EXPECT_EQ(text, std::string(c.expected) + "\n\nFile path: " + path);
      }
    }
  }
}

TEST(Json1Items, MalformedDynamicResultsAreRefused) {
  struct BadCase {
    const char* json;
    const char* message;
  };
  const BadCase cases[] = {
      {R"({"dynamic":[1]})", "json1 dynamic object invalid. each array item must be an object"},
      {R"({"dynamic":"x"})", "json1 dynamic object invalid. each array item must be an object"},
      {R"([])", "json1 dynamic object invalid. each array item must be an object"},
      {R"({"dynamic":[{"type":"usage","key":"k"}]})",
       "json1 dynamic object invalid. something's wrong with value item"},
      {R"({"dynamic":[{"type":"usage","key":"k","value":3}]})",
       "json1 dynamic object invalid. value can only be string"},
      {R"({"dynamic":[{"type":"usage","key":"k","value":["a",2]}]})",
       "json1 dynamic object invalid. value can only be string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      // Every malformed dynamic result must throw, with its exact message.
      formatDynamicItems(c.json, false);
      ADD_FAILURE() << "accepted";
    } catch (const TranslationFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message);
    }
  }
  // With the debug argument true, the "debug" items are formatted, giving "k: v" for a single
  // usage item.
  EXPECT_EQ(formatDynamicItems(R"({"dynamic":{},"debug":[{"type":"usage","key":"k","value":"v"}]})",
                               true),
            "k: v");
}

TEST(Json1Nested, MalformedNestedErrorsKeepTheOuterText) {
  TranslatorSession session;
  struct NestedCase {
    const char* nested;
    const char* message;
  };
  const NestedCase cases[] = {
      {R"(,"nested_error":5)", "nested_error contains invalid json type"},
      {R"(,"nested_error":[5])", "nested_error contains invalid json type on one of the element"},
      {R"(,"nested_error":[{"no_code":1}])",
       "nested_error contains invalid json type on one of the element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nested);
    // With flags 0, each malformed nested_error leaves the render incomplete: the static text, a
    // blank line, then the message.
    Translation t = session.render(kInvalidOption, describe("[]", c.nested), 0, 0);
    EXPECT_FALSE(t.complete);
    EXPECT_EQ(t.text, session.staticDescription(kInvalidOption, 0) + "\n\n" + c.message);
  }
}

TEST(AttributeTables, WhenNoneLoadsIdsShowInHexAndTheFailureIsNoted) {
  test::TempFolder own;  // its own pool key: the changed interpreter is never shared
  // A fresh folder as the option gives this session an interpreter of its own.
  TranslatorSession session(TranslatorOptions{own.path().string()});
  lua_State* L = session.translator(kBuiltInTranslatorName).state();
  // Both attribute modules are replaced in package.loaded by tables declaring latin-1, so require
  // returns them without loading. The id must then show in hex, and the debug text must name
  // cvmxl_defaultAttrTable.
  ASSERT_EQ(luaL_dostring(L, R"(
      package.loaded["hsdig_attributes_eng"] = { encoding = "latin-1" }
      package.loaded["cvmxl_defaultAttrTable"] = { encoding = "latin-1" })"),
            0);
  std::string json =
      describe(R"([{"type":"usage","usage":"kUsageTypeAttributeId","value":1050005}])");
  std::string text = session.render(kInvalidOption, json, 0, kFlagPlain | kFlagDebug).text;
  EXPECT_NE(text.find("\nAttribute: 0x00100595\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Internal error: Cannot load cvmxl_defaultAttrTable"), std::string::npos)
      << text;
}

TEST(Sessions, TranslatorsArePooledAndSessionsRunSideBySide) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  // Each thread gets a different code, so output from another thread's rendering would show as a
  // mismatched text.
  const int32_t codes[kThreads] = {ivi(0xBFFA9157), ivi(0xBFFA1190), -52000, ivi(0xBFFA9181)};
  // Each session renders a status of its own; one thread alone gives the
  // text every concurrent rendering must match.
  auto textOf = [](int32_t code) {
    // Every call builds and drops a session of its own, so sessions are created and destroyed
    // concurrently.
    TranslatorSession session;
    Status status(code);
    description::addUsage(status, "kUsageTypeRequestedValue", code);
    std::string text;
    Status result;
    session.translate(status, 0, kConversionFlags, text, result);
    return text;
  };
  std::vector<std::string> expected;
  // The expected texts are computed on this thread before any worker starts.
  for (int32_t code : codes) expected.push_back(textOf(code));
  // The barrier holds every thread until the last arrives, so their renderings overlap.
  std::barrier start(kThreads);
  std::vector<std::vector<std::string>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread writes only its own seen[i], so no lock is needed; i is captured by value.
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) seen[i].push_back(textOf(codes[i]));
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    // Every round must have run, and each text must equal the single-thread text.
    ASSERT_EQ(seen[i].size(), static_cast<std::size_t>(kRounds));
    for (const auto& text : seen[i]) EXPECT_EQ(text, expected[i]);
  }
}

}  // namespace
}  // namespace hsdig::translator
