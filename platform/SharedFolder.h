// Folders and files that every user of the machine shares.
#pragma once

#include <string>

namespace hsdig::platform {

// Mode of a folder shared by every user: anyone may create files in it, only
// a file's owner (or root) may remove or rename it, as in /tmp.
inline constexpr unsigned kSharedFolderMode = 01777;
// Mode of a file shared by every user: anyone may read and write it.
inline constexpr unsigned kSharedFileMode = 0666;

// Creates every missing folder of the absolute `path`, each with
// kSharedFolderMode whatever the umask; folders that exist are left as they
// are. Returns 0 or the errno of the first failure.
int makeSharedFolders(const std::string& path) noexcept;

// Opens `path` for reading and writing, creating it with kSharedFileMode
// (whatever the umask) when missing; close-on-exec, never follows a symbolic
// link in its last component. Returns the descriptor, or -1 with errno set.
int openSharedFile(const std::string& path) noexcept;

}  // namespace hsdig::platform
