// Whether a registered client process is still there.
//
// A process is gone only when it has ended (a zombie counts as ended) or
// does not exist; a process whose state cannot be told (unreadable process
// table entry, an unexpected error) counts as alive, so a client is never
// evicted on a guess. Process ids are recycled: a registration keeps the
// process's start time too, and a process with that id but another start
// time is a different one, so the registered one is gone.
#pragma once

#include <cstdint>

namespace hsdig::server {

// The start time of process `pid` in clock ticks since boot; 0 when it
// cannot be read.
uint64_t processStartTime(uint32_t pid);

// Whether process `pid`, started at `startTime` (0: not known), is gone.
bool isProcessGone(uint32_t pid, uint64_t startTime);

}  // namespace hsdig::server
