/*
 * Looks up a wrapper's language, giving 0 instead of letting any exception escape.
 */
#include "client/ExportFrame.h"
#include "session/LanguageAccessor.h"

namespace hsdig::client {

uint32_t languageOf(IviWrapperInterface& wrapper) noexcept {
  try {
    return languageAccessor().getLanguage(wrapper);
  } catch (...) {
    return 0;
  }
}

}  // namespace hsdig::client
