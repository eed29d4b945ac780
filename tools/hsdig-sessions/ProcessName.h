// The program name of a process, as `ps` users know it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hsdig::tools {

// The last path component of the first argument of `pid`'s command line
// (/proc/<pid>/cmdline), which is not cut to 15 bytes as the kernel's name
// is; when that is empty (kernel threads, a process that cleared it) or
// cannot be read, /proc/<pid>/comm. nullopt when neither can be read. The
// process writes both itself: the text is untrusted and at most 4096 bytes.
std::optional<std::string> programName(int64_t pid);

}  // namespace hsdig::tools
