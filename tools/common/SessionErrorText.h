// The text a command-line tool prints for a refused call of the public API.
#pragma once

#include <string>

#include "hsdigRemote/hsdigRemote.h"

namespace hsdig::tools {

// The error text the session holds for its last failure, whole; the
// status's own text when the session has none (an open that made no
// handle, or session 0 after a close).
std::string sessionErrorText(ViSession vi, ViStatus status);

// `text` without trailing line ends, its continuation lines indented by two
// spaces as the first line is after a "  " (empty lines stay empty).
std::string indentedText(std::string text);

}  // namespace hsdig::tools
