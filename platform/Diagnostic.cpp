#include "platform/Diagnostic.h"

#include <atomic>

namespace hsdig::platform {

namespace {

// Constant-initialized, so lines reported while other objects are still
// being constructed at load time find the default sink already in place.
constinit std::atomic<DiagnosticSink> currentSink{&discardDiagnostic};

}  // namespace

void discardDiagnostic(const char*) noexcept {}

void setDiagnosticSink(DiagnosticSink sink) noexcept {
  currentSink.store(sink != nullptr ? sink : &discardDiagnostic, std::memory_order_release);
}

std::string errnoText(const char* text, int error) {
  return std::string(text) + "errno = " + std::to_string(error);
}

void reportLine(const char* text) {
  currentSink.load(std::memory_order_acquire)(text);
}

void reportErrno(const char* text, int error) {
  reportLine(errnoText(text, error).c_str());
}

}  // namespace hsdig::platform
