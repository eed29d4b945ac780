// The device database of the stand-in system configuration: devices, each
// a set of typed properties keyed by 32-bit id, read from a JSON document
// (README.md gives the format). Immutable once read; shared by the objects
// that a framework hands out.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cvsys {

struct Integer {
  bool negative = false;
  uint64_t magnitude = 0;
};
using Identifier = std::array<uint8_t, 16>;
using Value = std::variant<std::string, bool, Integer, double, Identifier>;
using Properties = std::map<uint32_t, Value>;

struct Database {
  std::vector<Properties> devices;
};

// The ids the device's "name" fills unless its properties give them.
inline constexpr uint32_t kNameIds[] = {0x101D000, 0x101F000};
// Files larger than this are refused before they are read.
inline constexpr uintmax_t kMaxFileSize = 16u << 20;
// Names the file tests give the stand-in; unset, the compiled-in database.
inline constexpr const char* kDatabaseVariable = "CVSYSAPI_DATABASE";

// Reads `text`; on failure answers nothing and sets `error` to
// "<origin>:<line>: <reason>".
std::optional<Database> parseDatabase(const std::string& text, const std::string& origin,
                                      std::string& error);
// The database named by kDatabaseVariable, or the compiled-in one.
std::shared_ptr<const Database> loadDatabase(std::string& error);

extern const char* const kDefaultDatabase;

}  // namespace cvsys
