/*
 * sessionErrorText first asks the library for the needed size with no buffer, then fetches into a
 * buffer one byte larger. If that gives no text, it uses the status's message in a fixed 1024-byte
 * buffer. indentedText lays text out for printing after a "  " prefix.
 */
#include "tools/common/SessionErrorText.h"

#include <vector>

namespace hsdig::tools {

std::string sessionErrorText(ViSession vi, ViStatus status) {
  ViStatus code = 0;
  const ViStatus needed = hsdigRemote_GetError(vi, &code, 0, nullptr);
  // A size beyond any text the library makes is not trusted for a buffer.
  if (needed > 0 && needed < (ViStatus{1} << 24)) {
    std::vector<ViChar> text(static_cast<std::size_t>(needed) + 1, '\0');
    if (hsdigRemote_GetError(vi, &code, static_cast<ViInt32>(text.size()), text.data()) >= 0 &&
        text[0] != '\0') {
      return text.data();
    }
  }
  char text[1024] = "";
  hsdigRemote_GetErrorMessage(vi, status, static_cast<ViInt32>(sizeof text), text);
  return text;
}

std::string indentedText(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    // For example, "a\nb\n\nc\n" becomes "a\n  b\n\n  c". Because trailing line ends were
    // stripped, text[at + 1] always exists.
    if (text[at + 1] != '\n') text.insert(at + 1, "  ");
  }
  return text;
}

}  // namespace hsdig::tools
