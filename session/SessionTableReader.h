// Reads the session information table without changing anything, for
// programs that show the table to people and may run as any user.
//
// Opening the table the usual way writes: it creates the folders, the lock
// files and the segments when missing, starts a table nobody uses afresh,
// drops damaged bytes at every lock and removes the entries of dead owners.
// This reader does none of that. It opens the existing files read-only and
// never creates, truncates, maps for writing or writes any of them:
//
// - The table mutex's lock file is opened read-only and locked shared. The
//   writers hold it exclusively while they change anything (and a segment is
//   opened or first started only under it), so the reader sees no change
//   half made. A missing lock file or size segment: there is no table yet.
// - A table whose size segment no process holds (no lock on it) counts as
//   empty: its contents were left by processes that have all ended, and the
//   next process to open it starts it afresh.
// - The stored contents size must be one that growth produces and the
//   contents segment at least that long; otherwise the table is corrupt and
//   the read fails.
// - The entries are decoded with decodeEntry(), exactly as a lock checks
//   them: a used size past the contents, or the first bytes that are not an
//   entry, end the table there. The bytes from that point are counted, not
//   dropped: the next process that locks the table drops them.
//
// Every byte is copied out of the files with read(), so a file another
// local user shortens meanwhile cannot fault the reader. Any thread may
// call it; it waits while a writer holds the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "errors/Status.h"
#include "session/SessionInfoEntry.h"
#include "session/SharedObjectPlace.h"

namespace hsdig::sessiontable {

struct SessionTableSnapshot {
  // Some process has the table open. False also when there is no table.
  bool inUse = false;
  // The well-formed entries in table order, each with its offset and length.
  std::vector<SessionInfoView> entries;
  // The bytes after the last well-formed entry (up to the stored used size)
  // that the next lock of the table drops; 0 for a sound table.
  uint64_t damagedBytes = 0;
  // Why the table could not be read, as a sentence for people; empty when it
  // was read.
  std::string failure;
};

// Reads the table of `place` named from `baseName`. A file that cannot be
// opened or read sets -52008 with the system's record; a corrupt size word
// or a contents segment shorter than it says sets 0xBFFA0013 with the
// elaboration "Corrupt session information table". Either way `failure`
// says what went wrong and no entry is given.
SessionTableSnapshot readSessionTable(const SharedObjectPlace& place, const std::string& baseName,
                                      Status& status);

}  // namespace hsdig::sessiontable
