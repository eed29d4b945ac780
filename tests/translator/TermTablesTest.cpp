// The term tables: module form, key parity of every language with English,
// no English left in a translation except names, and coverage of the codes
// and keys this system raises.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/hsdigAttributes.h"
#include "driver/hsdigErrors.h"
#include "engine/IviEngine.h"
#include "errors/StatusCodes.h"
#include "errors/translator/EmbeddedModules.h"
#include "errors/translator/Translator.h"
#include "errors/translator/TranslatorSession.h"

namespace hsdig::translator {
namespace {

// Reinterprets a 32-bit code as signed while keeping its bits: 0x80000001 becomes -2147483647.
constexpr int32_t ivi(uint32_t code) {
  return static_cast<int32_t>(code);
}

// Table families with a language suffix, and whether their texts are names
// (names need not differ from English).
struct Family {
  const char* prefix;
  bool names;
};
// Only these families are checked. Setting names to true exempts hsdig_attributes_ from the rule
// that a translation must differ from English.
const Family kFamilies[] = {
    {"errors_", false}, {"commonTerms_", false}, {"hsdig_attributes_", true}};

// Keys whose English text is itself a name or identifier, the same in every
// language.
const std::set<std::string> kUntranslatedKeys = {"rest_of_input_json"};

// Loads module `name` into `L` and returns its entries as key text -> text
// (for attribute tables: the short name and every value name).
std::map<std::string, std::string> entriesOf(lua_State* L, const std::string& name) {
  std::map<std::string, std::string> out;
  int top = lua_gettop(L);
  // Loads through the global require, so package.loaded and package.preload entries count exactly
  // like embedded modules. A failed require is recorded and an empty map returned.
  lua_getglobal(L, "require");
  lua_pushstring(L, name.c_str());
  if (lua_pcall(L, 1, 1, 0) != 0) {
    ADD_FAILURE() << name << ": " << lua_tostring(L, -1);
    lua_settop(L, top);
    return out;
  }
  // Every table module must declare encoding "utf-8"; a mismatch is recorded, but reading
  // continues.
  lua_getfield(L, -1, "encoding");
  EXPECT_STREQ(lua_tostring(L, -1), "utf-8") << name;
  lua_pop(L, 1);
  lua_getfield(L, -1, "entries");
  // The entries field must be a table; otherwise the failure is recorded and an empty map
  // returned.
  if (!lua_istable(L, -1)) {
    ADD_FAILURE() << name << " has no entries";
    lua_settop(L, top);
    return out;
  }
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    // The key is copied before lua_tostring, because converting a numeric key in place would
    // change the key lua_next needs to continue the walk.
    lua_pushvalue(L, -2);
    std::string key = lua_tostring(L, -1);
    lua_pop(L, 1);
    // String values are plain texts; numbers also pass lua_isstring and are stored as their text.
    if (lua_isstring(L, -1)) {
      out[key] = lua_tostring(L, -1);
    } else if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "name");
      out[key] = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
      lua_pop(L, 1);
      lua_getfield(L, -1, "values");
      if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
          lua_pushvalue(L, -2);
          // Here the copied value key is at -1 and its name at -2. A name that is not a string is
          // stored as empty text.
          out[key + " value " + lua_tostring(L, -1)] =
              lua_isstring(L, -2) ? lua_tostring(L, -2) : "";
          // Pops the copy and the name, leaving the original value key on top for the inner
          // lua_next.
          lua_pop(L, 2);
        }
      }
      // Pops the "values" field whether or not it was a table.
      lua_pop(L, 1);
    }
    // Pops the entry's value so that its key is on top for the next lua_next.
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return out;
}

// The key-parity check of one language table against English; answers one
// message per missing or extra key.
std::vector<std::string> parityProblems(lua_State* L, const std::string& english,
                                        const std::string& other) {
  // Both sides come from entriesOf, so attribute value keys take part in parity too. Every missing
  // key, in key order, is listed before any extra one.
  auto reference = entriesOf(L, english);
  auto translated = entriesOf(L, other);
  std::vector<std::string> problems;
  for (const auto& [key, text] : reference) {
    if (!translated.count(key)) problems.push_back(other + " lacks the key " + key);
  }
  for (const auto& [key, text] : translated) {
    if (!reference.count(key))
      problems.push_back(other + " has the key " + key + ", which " + english + " lacks");
  }
  return problems;
}

std::vector<std::string> languageModules(const char* prefix) {
  std::vector<std::string> out;
  const std::string start(prefix);
  for (std::size_t i = 0; i < kEmbeddedModuleCount; ++i) {
    std::string name = kEmbeddedModules[i].name;
    // Keeps only names made of the prefix plus exactly three characters; "errors_en" and
    // "errors_abcd" are skipped here.
    if (name.size() != start.size() + 3 || name.compare(0, start.size(), start) != 0) continue;
    std::string language = name.substr(start.size());
    // The suffix must be all lowercase ASCII and not "eng": "errors_abc" is kept, "errors_ABC" and
    // "errors_eng" are not.
    bool lowerCase =
        std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (lowerCase && language != "eng") out.push_back(name);
  }
  return out;
}

class TermTables : public testing::Test {
 protected:
  Translator translator{kTranslatorSettings, "/nonexistent"};
  // L is initialised from translator, which works only because translator is declared first. All
  // helpers share this one interpreter, so modules loaded by require stay cached within a test.
  lua_State* L = translator.state();
};

TEST_F(TermTables, EveryLanguageTableHasExactlyTheEnglishKeys) {
  for (const auto& family : kFamilies) {
    std::string english = std::string(family.prefix) + "eng";
    SCOPED_TRACE(english);
    // Every English table must have entries, except the attribute family, which may be empty.
    EXPECT_FALSE(entriesOf(L, english).empty() &&
                 std::string(family.prefix) != "hsdig_attributes_");
    for (const auto& other : languageModules(family.prefix)) {
      SCOPED_TRACE(other);
      // Each problem is reported as a separate failure, so all of them show at once.
      for (const auto& problem : parityProblems(L, english, other)) ADD_FAILURE() << problem;
    }
  }
}

TEST_F(TermTables, TheParityCheckNamesAMissingKey) {
  // A stand-in translation that lacks one key and adds another.
  ASSERT_EQ(luaL_dostring(L, R"(
      local english = require("commonTerms_eng").entries
      local copy = {}
      for k, v in pairs(english) do copy[k] = "x" .. v end
      copy.kSidlNoTag = nil
      copy.kSurplus = "y"
      package.preload["commonTerms_tst"] = function()
        return require("cvmxl_utilities").stringTable(copy)
      end)"),
            0);
  // The Lua chunk above registers commonTerms_tst in package.preload. require therefore builds it
  // from the English entries, with every text prefixed by "x", kSidlNoTag removed and kSurplus
  // added.
  auto problems = parityProblems(L, "commonTerms_eng", "commonTerms_tst");
  // Exactly one missing key and one extra key are expected. The missing one comes first because
  // parityProblems walks the reference before the translation.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "commonTerms_tst lacks the key kSidlNoTag");
  EXPECT_EQ(problems[1], "commonTerms_tst has the key kSurplus, which commonTerms_eng lacks");
}

TEST_F(TermTables, NoTextIsLeftInEnglishInAnotherLanguageExceptNames) {
  int checked = 0;
  for (const auto& family : kFamilies) {
    // Name families skip the comparison. In the others, a key that English lacks is skipped here
    // and left to the parity test.
    if (family.names) continue;
    std::string english = std::string(family.prefix) + "eng";
    auto reference = entriesOf(L, english);
    for (const auto& other : languageModules(family.prefix)) {
      SCOPED_TRACE(other);
      for (const auto& [key, text] : entriesOf(L, other)) {
        if (kUntranslatedKeys.count(key) || !reference.count(key)) continue;
        EXPECT_NE(text, reference[key]) << other << " keeps the English text of " << key;
        // Counting compared texts lets the test tell a pass over real translations apart from a
        // run that had none.
        ++checked;
      }
    }
  }
  // With no language table embedded, the test is reported as skipped rather than passed.
  if (checked == 0) GTEST_SKIP() << "no translated tables are embedded yet";
}

TEST_F(TermTables, EnglishCoversEveryCodeAndKeyThisSystemRaises) {
  // Every code of the status table has the table's English text, and every
  // language has a text of its own for it.
  TranslatorSession session;
  // For every row of the status table, language 0 must give exactly the row's English text and
  // mark it known. Languages 1 through 5 must each give some other text, also marked known.
  for (const auto& row : status::kCodeRows) {
    SCOPED_TRACE(row.name);
    bool known = false;
    EXPECT_EQ(session.staticDescription(row.code, 0, &known), row.englishText);
    EXPECT_TRUE(known);
    for (int language = 1; language <= 5; ++language) {
      EXPECT_NE(session.staticDescription(row.code, language, &known), row.englishText)
          << "language " << language;
      EXPECT_TRUE(known);
    }
  }

  auto terms = entriesOf(L, "commonTerms_eng");
  // Each key must be present in the English common terms. Some are identifiers, and some are
  // English sentences used as their own keys.
  const char* keys[] = {
      "kUsageTypeAffectedAttribute",
      "kUsageTypeAttributeId",
      "kUsageTypeAttributeIdentifier",
      "kUsageTypeConflictingAttr",
      "kUsageTypeConflictingProperty",
      "kUsageTypeDevice",
      "kUsageTypeFilePath",
      "kUsageTypeInvalidIdentifier",
      "kUsageTypeParameterName",
      "kUsageTypeRequestedDeviceName",
      "kUsageTypeRequestedValue",
      "kUsageTypeUnspecifiedProperty",
      "kSidlUsageTypeErrno",
      "kSidlSetupContainsEqual",
      "kSidlSetupNotParsed",
      "kSidlInvalidTag",
      "kSidlRepeatedTag",
      "kSidlNotInteger",
      "kSidlNotBoolean",
      "kSidlNoTag",
      "kSidlNoValue",
      "kSidlInvalidLanguage",
      "kSidlInvalidResourceName",
      "kSidlRepeatedResourceName",
      "kSidlNoResourceName",
      "kSidlInvalidFileHandle",
      "kSidlInitialization",
      "kSidlMaxNumSessionsExceeded",
      "kSidlSharedMemMutex",
      "Oversized session information table data section",
      "You must set the CloseFunctionPtr prior to calling any functions.",
      "Windows generated an error",
      "Windows Error Code:",
      "Windows Error Message:",
      "Component",
      "File",
      "Line",
      "Internal Error",
  };
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(terms.count(key));
  }
  // The DriverSetup messages are fixed texts.
  EXPECT_EQ(terms["kSidlSetupContainsEqual"], "DriverSetup string cannot contain a '='");
  EXPECT_EQ(terms["kSidlInvalidFileHandle"], "Invalid file handle.");
}

// The engine's status codes, as its public header defines them: every
// "#define IVI_ERROR_... ((ViStatus)0x...)" but the base, plus the parameter
// position range. Read from the header so that a code added there without a
// text fails here.
std::vector<int32_t> engineStatusCodes() {
  // The header is found through HSDIG_SOURCE_DIR. If it cannot be read, the scan finds nothing and
  // only the parameter range is returned, which the size check in the test catches.
  std::ifstream in(HSDIG_SOURCE_DIR "/engine/IviEngine.h");
  std::stringstream text;
  text << in.rdbuf();
  std::string header = text.str();
  std::vector<int32_t> codes;
  const std::string prefix = "#define IVI_ERROR_", cast = "((ViStatus)0x";
  // Each search restarts one character past the previous match, so every define is visited once.
  for (size_t at = header.find(prefix); at != std::string::npos; at = header.find(prefix, at + 1)) {
    size_t nameEnd = header.find_first_of(" \t", at + prefix.size());
    size_t value = header.find_first_not_of(" \t", nameEnd);
    // Skips defines with no value, or whose value after blanks does not begin with the cast.
    if (nameEnd == std::string::npos || value == std::string::npos ||
        header.compare(value, cast.size(), cast) != 0)
      continue;
    // at + 8 skips "#define ", so the compared span is exactly the macro name.
    if (header.compare(at + 8, nameEnd - at - 8, "IVI_ERROR_BASE") == 0) continue;
    // The eight characters after "0x" are parsed as base 16 and then reinterpreted as signed.
    codes.push_back(
        ivi(static_cast<uint32_t>(std::stoul(header.substr(value + cast.size(), 8), nullptr, 16))));
  }
  // Every code from IVI_ERROR_PARAMETER1 through IVI_ERROR_PARAMETER8 is added by counting rather
  // than read from the header.
  for (int32_t code = IVI_ERROR_PARAMETER1; code <= IVI_ERROR_PARAMETER8; ++code) {
    codes.push_back(code);
  }
  return codes;
}

TEST_F(TermTables, EnglishDescribesEveryCodeOfTheEngine) {
  auto codes = engineStatusCodes();
  // The scan found the header's codes, among them the first and the last.
  ASSERT_GE(codes.size(), 36u);
  EXPECT_NE(std::find(codes.begin(), codes.end(), IVI_ERROR_CANNOT_OPEN_FILE), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), IVI_ERROR_INVALID_SESSION_HANDLE), codes.end());
  TranslatorSession session;
  for (int32_t code : codes) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(code));
    bool known = false;
    session.staticDescription(code, 0, &known);
    EXPECT_TRUE(known);
  }
  // Each parameter position names its own parameter.
  EXPECT_EQ(session.staticDescription(IVI_ERROR_PARAMETER1 + 2, 0),
            "Parameter 3 of the function has an invalid value.");
}

TEST_F(TermTables, EnglishDescribesExactlyTheDriverStatusCodes) {
  struct DriverCode {
    const char* name;
    int32_t code;
  };
// HSDIG_DRIVER_STATUS expands this macro once per driver status, turning each into its name and
// its signed code.
#define HSDIG_TEST_CODE(NAME, code, text) {#NAME, ivi(code)},
  const DriverCode driverCodes[] = {HSDIG_DRIVER_STATUS(HSDIG_TEST_CODE)};
#undef HSDIG_TEST_CODE
  TranslatorSession session;
  std::set<int32_t> driverSet;
  for (const auto& [name, code] : driverCodes) {
    SCOPED_TRACE(name);
    driverSet.insert(code);
    bool known = false;
    session.staticDescription(code, 0, &known);
    EXPECT_TRUE(known);
  }
  // No text is left for a code the driver no longer has: the driver's blocks
  // hold only its own codes.
  for (const auto& [key, text] : entriesOf(L, "errors_eng")) {
    // Keys of errors_eng are decimal codes. stoll accepts signed text and the cast keeps the low
    // 32 bits, so "-1" becomes 0xFFFFFFFF.
    uint32_t code = static_cast<uint32_t>(std::stoll(key));
    // The mask drops the top bit and the low byte, so both 0x3FFA50xx and 0xBFFA50xx count:
    // 0xBFFA5012 & 0x7FFFFF00 is 0x3FFA5000.
    bool inDriverBlock = (code & 0x7FFFFF00u) == 0x3FFA5000u;
    if (inDriverBlock) {
      EXPECT_TRUE(driverSet.count(ivi(code))) << std::hex << code << " is not a driver code";
    }
  }
}

TEST_F(TermTables, DigitizerAttributesHaveTheirShortNamesAndValueNames) {
  auto entries = entriesOf(L, "hsdig_attributes_eng");
  // Attribute keys are eight uppercase hex digits, so 1050005 gives "00100595"; the ninth byte
  // holds the terminator.
  auto keyOf = [](uint32_t id) {
    char key[9];
    std::snprintf(key, sizeof key, "%08X", id);
    return std::string(key);
  };
  // A missing key reads as "(missing)", so a mismatch shows in the failure message instead of as
  // an empty text.
  auto textOf = [&entries](const std::string& key) {
    auto found = entries.find(key);
    return found == entries.end() ? std::string("(missing)") : found->second;
  };

  struct Attribute {
    const char* name;
    uint32_t id;
  };
#define HSDIG_TEST_ATTRIBUTE(NAME, id, type, scope, def, min, max, flags) {#NAME, id},
  const Attribute attributes[] = {HSDIG_ATTRIBUTES(HSDIG_TEST_ATTRIBUTE)};
#undef HSDIG_TEST_ATTRIBUTE
  std::set<std::string> driverKeys;
  for (const auto& [name, id] : attributes) {
    SCOPED_TRACE(name);
    driverKeys.insert(keyOf(id));
    // The English short name must equal the driver's own macro name.
    EXPECT_EQ(textOf(keyOf(id)), name);
  }

  // The enumerated attributes and the constants of their values.
  struct Value {
    int value;
    const char* name;
  };
  struct Enumerated {
    uint32_t attribute;
    std::vector<Value> values;
  };
// V(AC) becomes { HSDIG_VAL_AC, "AC" }, pairing each constant with its name.
#define V(NAME) \
  { HSDIG_VAL_##NAME, #NAME }
  const Enumerated enumerated[] = {
      {HSDIG_ATTR_VERTICAL_COUPLING, {V(AC), V(DC), V(GND)}},
      {HSDIG_ATTR_SIGNAL_SHAPE,
       {V(SHAPE_DC), V(SHAPE_SINE), V(SHAPE_SQUARE), V(SHAPE_TRIANGLE), V(SHAPE_SAWTOOTH)}},
      {HSDIG_ATTR_ACQUISITION_TYPE, {V(NORMAL), V(FLEXRES), V(DDC)}},
      {HSDIG_ATTR_SAMPLE_MODE, {V(REAL_TIME), V(EQUIVALENT_TIME)}},
      {HSDIG_ATTR_TRIGGER_TYPE,
       {V(EDGE_TRIGGER), V(HYSTERESIS_TRIGGER), V(DIGITAL_TRIGGER), V(WINDOW_TRIGGER),
        V(SOFTWARE_TRIGGER), V(IMMEDIATE_TRIGGER), V(WIDTH_TRIGGER), V(RUNT_TRIGGER),
        V(GLITCH_TRIGGER), V(VIDEO_TRIGGER)}},
      {HSDIG_ATTR_TRIGGER_SLOPE, {V(NEGATIVE), V(POSITIVE)}},
      {HSDIG_ATTR_TRIGGER_COUPLING,
       {V(TRIGGER_COUPLING_AC), V(TRIGGER_COUPLING_DC), V(TRIGGER_COUPLING_HF_REJECT),
        V(TRIGGER_COUPLING_LF_REJECT), V(TRIGGER_COUPLING_AC_PLUS_HF_REJECT)}},
      {HSDIG_ATTR_TRIGGER_WINDOW_MODE, {V(ENTERING_WINDOW), V(LEAVING_WINDOW)}},
      {HSDIG_ATTR_TRIGGER_POLARITY,
       {V(POLARITY_POSITIVE), V(POLARITY_NEGATIVE), V(POLARITY_EITHER)}},
      {HSDIG_ATTR_TRIGGER_WIDTH_CONDITION, {V(WITHIN), V(OUTSIDE)}},
      {HSDIG_ATTR_TRIGGER_GLITCH_CONDITION, {V(LESS_THAN), V(GREATER_THAN)}},
      {HSDIG_ATTR_TRIGGER_VIDEO_FORMAT, {V(NTSC), V(PAL), V(SECAM), V(M_PAL)}},
      {HSDIG_ATTR_TRIGGER_VIDEO_EVENT,
       {V(VIDEO_ANY_FIELD), V(VIDEO_FIELD1), V(VIDEO_FIELD2), V(VIDEO_ANY_LINE),
        V(VIDEO_LINE_NUMBER)}},
      {HSDIG_ATTR_PRIVILEGE_LEVEL,
       {V(PRIVILEGE_NONE), V(PRIVILEGE_OBSERVE), V(PRIVILEGE_CONFIGURE), V(PRIVILEGE_CONTROL)}},
      {HSDIG_ATTR_FETCH_RELATIVE_TO, {V(START_RELATIVE), V(TRIGGER_RELATIVE)}},
  };
#undef V
  std::set<std::string> valueKeys;
  for (const auto& [attribute, values] : enumerated) {
    for (const auto& [value, name] : values) {
      // Builds the same key form entriesOf produces: the attribute key, " value ", then the value
      // in decimal.
      std::string key = keyOf(attribute) + " value " + std::to_string(value);
      SCOPED_TRACE(key);
      valueKeys.insert(key);
      EXPECT_EQ(textOf(key), name);
    }
  }

  // Nothing beyond: no stale attribute of the digitizer's id block, no value
  // name the driver does not define.
  for (const auto& [key, text] : entries) {
    std::string id = key.substr(0, 8);
    // Fixed-width uppercase hex sorts as text in numeric order. This keeps keys whose first eight
    // characters lie from "001312D0" (1250000) to "001339DF" (1259999).
    if (id < keyOf(1250000) || id > keyOf(1259999)) continue;
    // An eight-character key is the attribute itself; a longer one is a value key under it.
    if (key.size() == 8) {
      EXPECT_TRUE(driverKeys.count(key)) << key << " (" << text << ") is not a driver attribute";
    } else {
      EXPECT_TRUE(valueKeys.count(key)) << key << " (" << text << ") is not a driver value";
    }
  }
}

TEST_F(TermTables, EnglishTextsAreCompleteSentences) {
  for (const auto& [key, text] : entriesOf(L, "errors_eng")) {
    SCOPED_TRACE(key);
    // ASSERT stops the test here, since front() and back() on an empty text would be undefined.
    ASSERT_FALSE(text.empty());
    // The cast to unsigned char keeps std::isupper defined for UTF-8 bytes above 127.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text.front())));
    EXPECT_EQ(text.back(), '.');
  }
}

}  // namespace
}  // namespace hsdig::translator
