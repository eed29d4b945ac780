// Statuses the registration tests expect, and the status an action throws.
#pragma once

#include <cstdint>
#include <functional>

#include "errors/Exception.h"

namespace hsdig::server {

constexpr int32_t kHostFull = -1074118610;       // 0xBFFA402E
constexpr int32_t kUnknownClient = -1074130544;  // 0xBFFA1190

// The code of the Exception `action` throws; 0 when it throws none.
inline int32_t codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.status().code();
  }
  return 0;
}

}  // namespace hsdig::server
