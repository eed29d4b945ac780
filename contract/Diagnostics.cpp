/*
 * Hands discarded lines and the installed sink to the platform's diagnostic layer.
 */
#include "contract/Diagnostics.h"

namespace hsdig::diagnostics {

void discard(const char* line) {
  platform::discardDiagnostic(line);
}

void installSink(Sink sink) {
  platform::setDiagnosticSink(sink);
}

}  // namespace hsdig::diagnostics
