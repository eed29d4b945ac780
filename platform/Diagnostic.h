// The library's diagnostic lines and the sink they go to.
//
// The sink is the library's own: it discards every line until someone
// installs another (tests install a capturing one). Thrift's process-wide
// output (apache::thrift::GlobalOutput) belongs to the host process, which
// may use Thrift itself; the library neither writes to it nor changes it.
#pragma once

#include <string>

namespace hsdig::platform {

// Receives one diagnostic line; the text is valid for the call only.
using DiagnosticSink = void (*)(const char* line);

// The default sink: drops the line.
void discardDiagnostic(const char* line) noexcept;

// Routes every later diagnostic line to `sink` (nullptr: discard). Lines
// already being written on other threads may still reach the previous sink,
// so a sink must stay callable for as long as the library may report.
void setDiagnosticSink(DiagnosticSink sink) noexcept;

// The perror style of this system: the fixed text followed directly by
// "errno = " and the decimal error number, e.g. "TPipe ::ReadFile errored
// GLE=errno = 104".
std::string errnoText(const char* text, int error);

// Writes `text` as one diagnostic line.
void reportLine(const char* text);

// Writes errnoText(text, error) as one diagnostic line.
void reportErrno(const char* text, int error);

}  // namespace hsdig::platform
