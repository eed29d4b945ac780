// Output files that appear whole or not at all: the contents go to a
// temporary file in the same folder, which is renamed over the final name
// once it is written, flushed and closed without error.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace hsdig::fetch {

// Why `path` cannot be written, or "" when it can as far as can be told
// before writing: the path is not a folder and its folder exists and takes
// new files. For checking every output before the acquisition.
std::string outputProblem(const std::string& path);

// Writes `path` through `write`, which returns false when a write fails
// (with errno set). On success the file has the permissions a new file gets
// under the process's umask and replaces what was there. On failure the
// temporary file is removed, `path` is as it was, and the return value says
// what failed; it is "" on success.
std::string writeWhole(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace hsdig::fetch
