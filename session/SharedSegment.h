// One file-backed shared memory segment: the file shm/<name>, held open with
// a shared lock for as long as it is mapped.
//
// The shared lock is what tells the next opener whether anyone still uses
// the segment: an opener that gets the exclusive lock at once is the first
// user, and the segment's contents are stale (left by processes that have
// all ended, however they ended). The first user keeps its exclusive lock
// and converts it to the shared one without a moment unlocked, so two
// openers can never both believe they are first. Backing files are never
// deleted: a process that still maps one would lose the link to others.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SharedMapping.h"
#include "platform/UniqueFd.h"
#include "session/SharedObjectPlace.h"

namespace hsdig::sessiontable {

class SharedSegment {
 public:
  SharedSegment() = default;
  SharedSegment(SharedSegment&&) noexcept = default;
  SharedSegment& operator=(SharedSegment&&) noexcept = default;
  ~SharedSegment() { close(); }

  // Opens or creates the segment and maps `size` bytes of it. Failures set
  // -52008 with the system's record. Answers whether this process is its
  // first user (false after a failure).
  bool open(const SharedObjectPlace& place, const std::string& name, uint64_t size, Status& status);
  void close() noexcept;

  unsigned char* data() const noexcept { return mapping_.data(); }
  uint64_t size() const noexcept { return mapping_.size(); }
  bool valid() const noexcept { return mapping_.valid(); }

 private:
  platform::UniqueFd file_;
  platform::SharedMapping mapping_;
};

}  // namespace hsdig::sessiontable
