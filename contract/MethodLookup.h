// Compile-time lookups over the generated method table and the driver
// table's parameter lists: a wire name's method traits, and a name's
// position in a parenthesised list of names. Both ends join request, reply
// and null-flag fields to driver parameters with them.
#pragma once

#include <cstddef>
#include <string_view>

#include "hsdigEP_methods.h"

namespace hsdig {

// A string literal as a template argument.
template <std::size_t N>
struct FixedString {
  char text[N]{};
  constexpr FixedString(const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

constexpr bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name at `position` of a parenthesised list of names, "(vi, value)";
// empty past the end.
constexpr std::string_view nameAt(std::string_view list, int position) {
  std::size_t i = 0;
  while (i < list.size()) {
    if (!isNameCharacter(list[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < list.size() && isNameCharacter(list[end])) ++end;
    if (position-- == 0) return list.substr(i, end - i);
    i = end;
  }
  return {};
}

// The position of `name` in a parenthesised list of names; -1 when it is
// not there.
constexpr int positionIn(std::string_view list, std::string_view name) {
  for (int position = 0;; ++position) {
    const std::string_view here = nameAt(list, position);
    if (here.empty()) return -1;
    if (here == name) return position;
  }
}

// The method traits of a wire name.
template <int Index>
struct MethodAt;
#define HSDIG_METHOD_AT(index, name) \
  template <>                        \
  struct MethodAt<index> {           \
    using type = methods::name;      \
  };
HSDIG_EP_METHODS(HSDIG_METHOD_AT)
#undef HSDIG_METHOD_AT

constexpr int methodIndexOf(std::string_view wireName) {
  for (std::size_t i = 0; i < methods::kWireNames.size(); ++i) {
    if (methods::kWireNames[i] == wireName) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace hsdig
