// Native functions of the translator's interpreter.
//
// "cvxlatorlua_setupEnv" is a preloaded module whose value is the
// environment setup function (name, settings JSON): it puts the native
// helpers into the "cvxlatorluautils" module, sets the error handler
// "cvxlatorlua_errHandler" as a global, and hands name and settings to the
// "cvxlatorlua" glue, which loads the named translator script.
//
// Native helpers of "cvxlatorluautils":
//   expandPath(path)                   "$_cvShared32Dir" / "$_cvSharedDir" expanded
//   searchQMErrors(dir, driver, language, code)
//       the error files of dir/driver/<long language name>, then of
//       dir/driver/English
//   searchSharedErrors(dir, language, code)
//       the error files of dir/<long language name>, then of dir/English
//   mapErrorCode(code), unmapErrorCode(code)
//   maxDescriptionDepth                how deep a description may nest
//                                      (description::kMaxDepth)
// A search answers the text, or nil and the first failure met (nil when
// nothing failed). Error files are UTF-8 in every language (ErrorFiles.h),
// and so is every text a search answers.
#pragma once

#include <string>

struct lua_State;

namespace hsdig::translator {

// The registry field that holds the shared folder used by expandPath.
inline constexpr const char* kSharedFolderKey = "hsdig.translator.sharedFolder";

// package.preload loader of "cvxlatorlua_setupEnv".
int luaopen_setupEnv(lua_State* L);

// "English", "French", "German", "Japanese", "Korean", "ChineseS"; any other
// language index reads as English.
const char* longLanguageName(int language) noexcept;

}  // namespace hsdig::translator
