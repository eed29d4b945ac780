// Untrusted text made safe to print. A description in the session table is
// written by any local user's process, and a program name by the process
// itself, so either may hold control characters, terminal escapes or bytes
// that are not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace hsdig::tools {

// The contents of a JSON string (without the quotes): valid UTF-8 only.
// '"' and '\' are escaped, control characters (U+0000 to U+001F, U+007F to
// U+009F) and U+2028/U+2029 become \uXXXX (\n, \t ... where JSON has a short
// form), and every byte that does not start a valid UTF-8 sequence (also
// overlong forms, surrogates and code points above U+10FFFF) becomes U+FFFD.
std::string jsonStringContents(std::string_view text);

// The text for a terminal: valid UTF-8 without control characters. Control
// characters (as above) and invalid bytes become "\xNN" per byte, and a
// backslash becomes "\\", so what is shown tells the bytes apart.
std::string terminalText(std::string_view text);

// The number of code points of valid UTF-8 `text` (what terminalText gives),
// for aligning columns.
std::size_t displayWidth(std::string_view text);

}  // namespace hsdig::tools
