// std::source_location for clang 14 over libstdc++.
//
// libstdc++'s <source_location> declares its class only when the compiler
// has __builtin_source_location, which clang gained after version 14; with
// clang 14 the header is empty and every user of std::source_location fails
// to compile. The fuzz tree forces this header into every C++ source (see
// the top CMakeLists.txt): where the builtin is missing it supplies the same
// interface from the builtins clang 14 has, and elsewhere it adds nothing.
// A default argument `where = std::source_location::current()` still names
// the caller, because the builtins in current()'s own default arguments are
// evaluated where current() is called.
#pragma once

#if defined(__clang__) && !__has_builtin(__builtin_source_location)

#include <cstdint>

namespace std {

struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           uint_least32_t line = __builtin_LINE(),
                                           uint_least32_t column = __builtin_COLUMN()) noexcept {
    source_location where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    where.column_ = column;
    return where;
  }

  constexpr source_location() noexcept = default;

  constexpr uint_least32_t line() const noexcept { return line_; }
  constexpr uint_least32_t column() const noexcept { return column_; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  uint_least32_t line_ = 0;
  uint_least32_t column_ = 0;
};

}  // namespace std

#endif
