// The modules of the translator's interpreter: the statically linked
// natives and the "stdint" 64-bit values the JSON reader relies on.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <string>

#include "errors/StatusCodes.h"
#include "errors/translator/Translator.h"
#include "errors/translator/TranslatorSession.h"

namespace hsdig::translator {
namespace {

class LuaModules : public testing::Test {
 protected:
  // Runs `chunk`, which returns one value, and gives it as text (or the error).
  std::string eval(const std::string& chunk) {
    // Evaluates one chunk and then restores the stack. It records the top first, and lua_settop
    // cuts off whatever the load or call left behind (the error message, or the result and its
    // string form), so repeated calls never grow the stack.
    lua_State* L = translator.state();
    int top = lua_gettop(L);
    std::string out;
    // A failed load skips lua_pcall, and its message is already on top; a runtime error leaves its
    // message there instead. Either way the text gets the "error: " prefix.
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
      out = std::string("error: ") + lua_tostring(L, -1);
    } else {
      // The global tostring is pushed above the result and then moved beneath it, giving the
      // function-then-argument order lua_call expects. Booleans and nil therefore come out as
      // "true", "false" and "nil".
      lua_getglobal(L, "tostring");
      lua_insert(L, -2);
      lua_call(L, 1, 1);
      out = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return out;
  }
  // gtest builds a new fixture for every test, so each test body runs against a fresh Translator
  // and interpreter. Globals a chunk sets never carry over to the next test.
  Translator translator{kTranslatorSettings, "/nonexistent"};
};

// Each line checks that a module is reachable through require; languageCode is checked only at 5
// and 7, with the answers asserted here.
TEST_F(LuaModules, NativeModulesAreLinkedIn) {
  EXPECT_EQ(eval("return require('cjson').encode({a = 1})"), R"({"a":1})");
  EXPECT_EQ(eval("return type(require('lfs').attributes)"), "function");
  EXPECT_EQ(eval("return type(require('stdint').int64)"), "function");
  EXPECT_EQ(eval("return require('cvmxl_utilities').languageCode(7)"), "zzz");
  EXPECT_EQ(eval("return require('cvmxl_utilities').languageCode(5)"), "chs");
}

// Inside someone else's process the interpreter neither writes to the
// console nor ends or spawns processes.
TEST_F(LuaModules, ScriptsCannotReachTheConsoleOrEndTheProcess) {
  // The chunk returns only io.read's result. For "nil" to come back, print and io.write must run
  // without raising, and the read must yield nil.
  EXPECT_EQ(eval("print('must not appear') io.write('nor this') return io.read('*l')"), "nil");
  // The comparison turns whatever stderr:write returns into a boolean, so "true" means it returned
  // a value and raised nothing.
  EXPECT_EQ(eval("return io.stderr:write('discarded') ~= nil"), "true");
  // tostring of an absent field gives "nil", so three nils joined by spaces mean os.exit,
  // os.execute and io.popen are all gone.
  EXPECT_EQ(
      eval("return tostring(os.exit) .. ' ' .. tostring(os.execute) .. ' ' .. tostring(io.popen)"),
      "nil nil nil");
}

TEST_F(LuaModules, StdintArithmeticAndComparison) {
  struct Case {
    const char* expression;
    const char* expected;
  };
  // Each expression runs after "local s = require('stdint') return". The cases cover both int64
  // bounds, uint64 wrap-around (5 - 7 gives 18446744073709551614), signed and unsigned values
  // mixed in comparisons, and division truncating toward zero (-7 / 2 is -3 and -7 % 2 is -1).
  const Case cases[] = {
      {"s.int64('9223372036854775807')", "9223372036854775807"},
      {"s.int64('-9223372036854775808')", "-9223372036854775808"},
      {"s.uint64('0xFFFFFFFFFFFFFFFF')", "18446744073709551615"},
      {"s.int64('9007199254740993') + 1", "9007199254740994"},
      {"s.int64(5) - 7", "-2"},
      {"s.uint64(5) - 7", "18446744073709551614"},
      {"s.int64(3) * s.int64('3000000000')", "9000000000"},
      {"s.int64(-7) / 2", "-3"},
      {"s.int64(-7) % 2", "-1"},
      {"-s.int64(4)", "-4"},
      {"s.int64(1) < s.int64(2)", "true"},
      {"s.int64(-1) < s.uint64(0)", "true"},
      {"s.uint64('18446744073709551615') <= s.int64(1)", "false"},
      {"s.int64(2) == s.int64(2)", "true"},
      {"s.tohex(s.int64(-1), 8)", "FFFFFFFFFFFFFFFF"},
      {"s.tohex(255, 8)", "000000FF"},
      {"'v=' .. s.int64(12)", "v=12"},
      {"s.tonumber(s.int64(1024))", "1024"},
      {"s.int64(1) / 0", "error: stdint: division by zero"},
      {"s.int64('-9223372036854775808') / -1", "error: stdint: overflow in division"},
      {"s.int64('12x')", "error: stdint: not an integer: 12x"},
      {"s.int64('-9223372036854775809')", "error: stdint: not an integer: -9223372036854775809"},
      {"s.int64(2^64)", "error: stdint: number out of the 64-bit range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    std::string result = eval(std::string("local s = require('stdint') return ") + c.expression);
    // Errors carry the chunk position in front of the message.
    if (result.rfind("error: ", 0) == 0) {
      // c.expected + 7 skips the expectation's own "error: " prefix, leaving for example "stdint:
      // division by zero". That remainder is searched for anywhere in the result, because the
      // chunk position stands between the prefix and the message.
      EXPECT_NE(result.find(c.expected + 7), std::string::npos) << result;
    } else {
      EXPECT_EQ(result, c.expected);
    }
  }
}

TEST_F(LuaModules, JsonReaderKeepsLargeIntegersExactAndRefusesBadInput) {
  struct Case {
    const char* json;
    const char* expression;  // over `v`, the decoded value
    const char* expected;
  };
  // Results go through tostring, so the large integers must print every digit: -9007199254740993
  // is one beyond what a double holds exactly, and 18446744073709551615 is the unsigned 64-bit
  // maximum. 1e400 overflows to inf, and every "error" case is matched only by its "error: json: "
  // prefix.
  const Case cases[] = {
      {R"({"a":[1,2,3]})", "#v.a", "3"},
      {R"("\u00e9\ud83d\ude00")", "v", "\xC3\xA9\xF0\x9F\x98\x80"},
      {R"(-9007199254740993)", "v", "-9007199254740993"},
      {R"(18446744073709551615)", "v", "18446744073709551615"},
      {R"(1e400)", "v", "inf"},
      {R"([null])", "v[1] == require('json').null", "true"},
      {R"({"a":1,})", "v", "error"},
      {R"([1 2])", "v", "error"},
      {R"("abc)", "v", "error"},
      {R"({"a":1} x)", "v", "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The JSON sits inside a level-2 long bracket [==[ ]==], so its quotes and backslashes reach
    // the decoder with no Lua escaping.
    std::string chunk = std::string("local json = require('json') local v = json.decode([==[") +
                        c.json + "]==]) return " + c.expression;
    std::string result = eval(chunk);
    if (std::string(c.expected) == "error") {
      EXPECT_EQ(result.rfind("error: json: ", 0), 0u) << result;
    } else {
      EXPECT_EQ(result, c.expected);
    }
  }
}

// Both readers of the scripts take the library's limit: 200 levels of
// objects and arrays are read, 201 are refused.
TEST_F(LuaModules, BothJsonReadersStopAt200Levels) {
  // The limit is read from the module itself, and the cases below probe one level on each side of
  // it.
  EXPECT_EQ(eval("return require('cvxlatorluautils').maxDescriptionDepth"), "200");
  struct Case {
    const char* reader;
    int levels;
    const char* expected;  // "ok", or the error's message
  };
  const Case cases[] = {
      {"json", 200, "ok"},
      {"json", 201, "json: nesting too deep at character 201"},
      {"cjson", 200, "ok"},
      {"cjson", 201, "Found too many nested data structures (201) at character 201"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reader) + " " + std::to_string(c.levels));
    // Builds the shallowest input of a given depth: 3 levels gives "[[[]]]".
    std::string text = std::string(c.levels, '[') + std::string(c.levels, ']');
    std::string chunk =
        std::string("require('") + c.reader + "').decode('" + text + "') return 'ok'";
    std::string result = eval(chunk);
    if (std::string(c.expected) == "ok") {
      EXPECT_EQ(result, "ok");
    } else {
      EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
      // Besides the "error: " prefix, the reader's own message must appear, character position
      // included.
      EXPECT_NE(result.find(c.expected), std::string::npos) << result;
    }
  }
}

// Every construction must throw TranslationFailure carrying kInternalError. Only the case whose
// script cannot load records a Lua entry in the description, and that record's "string" must name
// the missing script.
TEST(TranslatorCreation, FailuresNameTheStepAndRecordTheScriptError) {
  struct Case {
    const char* name;
    const char* settings;
    const char* message;
    bool luaRecord;  // an internal-error record with "api" "lua"
  };
  const Case cases[] = {
      {"settings without a translator name", R"({"cvxlatorlua_settings":{}})",
       "could not find translator key in json", false},
      {"settings that are not JSON", "{", "could not find translator key in json", false},
      {"a translator script that does not exist", R"({"cvxlatorlua_xlator":"no_such_script"})",
       "lua setupEnv failed", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Translator translator(c.settings, "/nonexistent");
      ADD_FAILURE() << "created";
    } catch (const TranslationFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message);
      EXPECT_EQ(failure.code(), status::kInternalError);
      const auto& doc = failure.status().description();
      // Only the first internal_error record is inspected, and only when the description is an
      // object holding that member.
      bool hasLua = doc.IsObject() && doc.HasMember("internal_error") &&
                    std::string(doc["internal_error"][0]["api"].GetString()) == "lua";
      EXPECT_EQ(hasLua, c.luaRecord);
      if (hasLua) {
        EXPECT_NE(
            std::string(doc["internal_error"][0]["string"].GetString()).find("no_such_script"),
            std::string::npos);
      }
    }
  }
}

TEST(TranslatorCreation, ATranslatorWithoutOperationsSaysSo) {
  // A module that loads but offers neither operation.
  Translator translator(R"({"cvxlatorlua_xlator":"cvmxl_utilities"})", "/nonexistent");
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  // Both lambdas capture the translator by reference, so both calls go to the one instance built
  // above.
  const Case cases[] = {
      {"static", [&] { translator.getStaticDesc(1, 0, 0); },
       "xlator doesn't support getStaticDesc"},
      {"dynamic", [&] { translator.getDynamicDesc("{}", 0, 0, "json1"); },
       "xlator doesn't support getDynamicDesc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "succeeded";
    } catch (const TranslationFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace hsdig::translator
