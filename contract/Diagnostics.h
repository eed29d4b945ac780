// The sink of the library's diagnostic lines (the transport and server
// layers report through platform/Diagnostic.h). A library inside someone
// else's process must not write to its console, so the sink discards every
// line unless one is installed; tests and tools that want to see the lines
// install their own. Thrift's process-wide output is the host's and is never
// touched.
#pragma once

#include "platform/Diagnostic.h"

namespace hsdig::diagnostics {

using Sink = platform::DiagnosticSink;

// The default sink: drops the line.
void discard(const char* line);

// Routes every later diagnostic line of the library to `sink`.
void installSink(Sink sink);

}  // namespace hsdig::diagnostics
