// Build-time program: writes the Lua module "hsdig_statusCodes", the English
// texts of the status table (errors/StatusCodes.h) keyed as the term tables
// key codes, so that the English table takes them from the one table.
//
// usage: hsdig_status_codes_module OUTPUT.lua
#include <cinttypes>
#include <cstdio>
#include <string>

#include "errors/StatusCodes.h"

namespace {

// Infrastructure codes keep their original (negative decimal) value as key;
// every other code is keyed by its unsigned 32-bit value, as the tables
// write 0xBFFA... literals.
std::string keyOf(int32_t code) {
  char key[32];
  if (code < 0 && code >= -65536) {
    std::snprintf(key, sizeof key, "%" PRId32, code);
  } else {
    std::snprintf(key, sizeof key, "0x%08" PRIX32, static_cast<uint32_t>(code));
  }
  return key;
}

std::string quoted(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c; ++c) {
    if (*c == '"' || *c == '\\') out += '\\';
    out += *c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hsdig_status_codes_module OUTPUT.lua\n");
    return 2;
  }
  std::string text =
      "-- Generated from errors/StatusCodes.h by hsdig_status_codes_module. Do not edit.\n"
      "-- The English texts of the status codes this system raises, keyed like\n"
      "-- errors_eng's entries.\n"
      "return {\n";
  for (const auto& row : hsdig::status::kCodeRows) {
    text += "  [" + keyOf(row.code) + "] = " + quoted(row.englishText) + ",\n";
  }
  text += "}\n";
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
