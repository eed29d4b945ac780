/*
 * Puts a Lua translator script behind the translator interface. The constructor reads the script
 * name and optional inner settings from the settings JSON, builds a LuaState, adds the embedded
 * modules and stores the shared folder in the registry. It then requires the setup module and
 * calls it, keeping the returned glue table by registry reference. Each query pushes its arguments
 * and runs the named glue function through call under the error handler, then reads the results
 * while StackGuard restores the stack height. Lua errors become TranslationFailure with an
 * internal error entry added.
 */
#include "errors/translator/Translator.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <lua.hpp>

#include "errors/ErrorDescription.h"
#include "errors/translator/LuaState.h"
#include "errors/translator/NativeFunctions.h"
#include "errors/StatusCodes.h"

namespace hsdig::translator {

namespace {

// Keeps the stack height of a scope: whatever a call leaves is dropped.
class StackGuard {
 public:
  explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~StackGuard() { lua_settop(L_, top_); }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

 private:
  lua_State* L_;
  int top_;
};

// Values that are neither strings nor numbers read as "".
std::string toText(lua_State* L, int index) {
  std::size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return text ? std::string(text, size) : std::string();
}

// A memory error maps to out of memory and anything else to internal error. A given summary
// becomes the message, while the Lua text is recorded as an internal error entry.
[[noreturn]] void throwLua(int luaStatus, const std::string& message,
                           const char* summary = nullptr) {
  TranslationFailure failure(luaStatus == LUA_ERRMEM ? status::kOutOfMemory : status::kInternalError,
                             summary ? std::string(summary) : message);
  description::addInternalError(failure.status(), "lua", luaStatus, message);
  throw failure;
}

}  // namespace

TranslationFailure::TranslationFailure(int32_t code, const std::string& message,
                                       std::string partialText)
    : std::runtime_error(message), status_(code), partialText_(std::move(partialText)) {}

// The settings must be an object with a string "cvxlatorlua_xlator". "cvxlatorlua_settings" is
// written back to JSON, or is "{}" when missing or not an object: {"cvxlatorlua_xlator":"x"} gives
// the name "x" and the settings "{}".
Translator::Translator(std::string_view settingsJson, std::string sharedFolder) {
  rapidjson::Document settings;
  settings.Parse(settingsJson.data(), settingsJson.size());
  if (settings.HasParseError() || !settings.IsObject() ||
      !settings.HasMember("cvxlatorlua_xlator") || !settings["cvxlatorlua_xlator"].IsString()) {
    throw TranslationFailure(status::kInternalError, "could not find translator key in json");
  }
  std::string name = settings["cvxlatorlua_xlator"].GetString();
  std::string inner = "{}";
  if (auto found = settings.FindMember("cvxlatorlua_settings");
      found != settings.MemberEnd() && found->value.IsObject()) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    found->value.Accept(writer);
    inner.assign(buffer.GetString(), buffer.GetSize());
  }

  lua_ = std::make_unique<LuaState>();
  lua_State* L = lua_->get();
  if (!addEmbeddedModules(L)) {
    throw TranslationFailure(status::kInternalError, "failed to add embedded modules to preload table");
  }
  // Stored before setup runs, so expandPath finds the shared folder from the first script line on.
  lua_pushlstring(L, sharedFolder.data(), sharedFolder.size());
  lua_setfield(L, LUA_REGISTRYINDEX, kSharedFolderKey);

  StackGuard guard(L);
  lua_getglobal(L, "require");
  lua_pushstring(L, "cvxlatorlua_setupEnv");
  // require returns the setup function, and calling it with the name and settings returns the glue
  // table. Neither call has a message handler, so an error leaves the raw error value.
  int status = lua_pcall(L, 1, 1, 0);
  if (status == 0) {
    lua_pushlstring(L, name.data(), name.size());
    lua_pushlstring(L, inner.data(), inner.size());
    status = lua_pcall(L, 2, 1, 0);
  }
  if (status != 0) throwLua(status, errorText(L, -1), "lua setupEnv failed");
  // luaL_ref pops the glue table and keeps it alive for the translator's lifetime.
  glueRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

Translator::~Translator() = default;

lua_State* Translator::state() noexcept {
  return lua_->get();
}

void Translator::call(const char* name, int nargs, int nresults) {
  lua_State* L = lua_->get();
  lua_getglobal(L, "cvxlatorlua_errHandler");
  lua_rawgeti(L, LUA_REGISTRYINDEX, glueRef_);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
  // Stack: args..., handler, function. Move handler and function below the args.
  lua_insert(L, -(nargs + 2));
  lua_insert(L, -(nargs + 2));
  int handler = lua_gettop(L) - nargs - 1;
  int status = lua_pcall(L, nargs, nresults, handler);
  // Removing the handler leaves only the results, or the error value, above the caller's stack.
  lua_remove(L, handler);
  if (status != 0) {
    std::string message = errorText(L, -1);
    lua_pop(L, 1);
    throwLua(status, message);
  }
}

std::string Translator::getStaticDesc(int32_t code, int language, int ade) {
  lua_State* L = lua_->get();
  StackGuard guard(L);
  // The script answers the text and an error. A missing text reads as kDescriptionNotFound, and a
  // string error throws with that text as partial text.
  lua_pushnumber(L, code);
  lua_pushinteger(L, language);
  lua_pushinteger(L, ade);
  call("getStaticDesc", 3, 2);
  std::string text = lua_isstring(L, -2) ? toText(L, -2) : std::string(kDescriptionNotFound);
  if (lua_isstring(L, -1)) throw TranslationFailure(status::kInternalError, toText(L, -1), text);
  return text;
}

std::string Translator::getDynamicDesc(std::string_view errjson, int language, int ade,
                                       std::string_view format) {
  lua_State* L = lua_->get();
  StackGuard guard(L);
  lua_pushlstring(L, errjson.data(), errjson.size());
  lua_pushinteger(L, language);
  lua_pushinteger(L, ade);
  lua_pushlstring(L, format.data(), format.size());
  call("getDynamicDesc", 4, 3);
  // The answers are the text, a code and a message. A text that is not a string means failure,
  // taking the code from the second result (internal error when it is not a number) and the
  // message from the third.
  if (lua_isstring(L, -3)) return toText(L, -3);
  auto code = static_cast<int32_t>(lua_isnumber(L, -2) ? lua_tonumber(L, -2) : status::kInternalError);
  throw TranslationFailure(
      code, lua_isstring(L, -1) ? toText(L, -1) : std::string("getDynamicDesc failed"));
}

// Each table entry is a {code, text} pair; entries of another shape are skipped, and an answer
// that is not a table gives an empty list.
std::vector<std::pair<int32_t, std::string>> Translator::listStaticDescs(int language) {
  lua_State* L = lua_->get();
  StackGuard guard(L);
  lua_pushinteger(L, language);
  call("listStaticDescs", 1, 1);
  std::vector<std::pair<int32_t, std::string>> out;
  if (!lua_istable(L, -1)) return out;
  // The loop reads entries 1 to lua_objlen, so a table with holes may end the list early.
  int count = static_cast<int>(lua_objlen(L, -1));
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, -1, i);
    lua_rawgeti(L, -1, 1);
    lua_rawgeti(L, -2, 2);
    if (lua_isnumber(L, -2) && lua_isstring(L, -1)) {
      out.emplace_back(static_cast<int32_t>(lua_tonumber(L, -2)), toText(L, -1));
    }
    lua_pop(L, 3);
  }
  return out;
}

}  // namespace hsdig::translator
