// Whole-file locks that the kernel releases when their holder dies.
//
// These are open-file-description locks (F_OFD_SETLK): they belong to the
// open file, not to the process. Classic POSIX record locks are per process,
// so two opens of one lock file in the same process would not exclude each
// other and closing any descriptor of the file would drop every lock the
// process holds on it; OFD locks have neither fault. Like every file lock,
// they vanish when the last descriptor of their open file is closed, which
// the kernel does for a process that dies, however it dies.
#pragma once

namespace hsdig::platform {

enum class FileLockKind { shared, exclusive };

// Takes a lock of `kind` over the whole file; with `wait` false it fails at
// once with EAGAIN when another open file holds a conflicting lock. Asking
// for a shared lock while holding the exclusive one converts it without a
// moment unlocked. Interrupted waits resume. Returns 0 or the errno.
int lockWholeFile(int fd, FileLockKind kind, bool wait) noexcept;

// Releases this open file's lock. Returns 0 or the errno.
int unlockWholeFile(int fd) noexcept;

// Asks, without taking anything, whether another open file holds a lock
// that conflicts with one of `kind` over the whole file (F_OFD_GETLK); this
// open file's own lock never counts. Needs no write access, so a read-only
// descriptor may ask about exclusive locks. Returns 0 when none conflicts,
// EAGAIN when one does, or the errno.
int testWholeFileLock(int fd, FileLockKind kind) noexcept;

}  // namespace hsdig::platform
