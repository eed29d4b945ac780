#include "session/SessionTableReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "platform/FileLock.h"
#include "platform/Retry.h"
#include "platform/UniqueFd.h"
#include "session/GrowableSharedMemory.h"

namespace hsdig::sessiontable {

namespace {

// The used-bytes word in front of the entries (SessionInformationTable.h).
constexpr uint64_t kHeaderSize = 4;

// One read of the table; each step records the first failure and the rest
// do nothing after it.
class Reading {
 public:
  Reading(SessionTableSnapshot& snapshot, Status& status) : snapshot_(snapshot), status_(status) {}

  bool failed() const { return status_.isError(); }

  // Opens `path` read-only. A missing file gives an invalid descriptor and
  // no failure. Never follows a symbolic link and never blocks on a FIFO
  // someone left in its place; anything but a regular file is refused.
  platform::UniqueFd open(const std::string& path) {
    platform::UniqueFd file(platform::retryOnEintr(
        [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); }));
    if (!file) {
      if (errno != ENOENT) systemFailure("open", errno, path);
      return file;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
      systemFailure("fstat", errno, path);
      return {};
    }
    if (!S_ISREG(info.st_mode)) {
      corrupt(path + " is not a regular file");
      return {};
    }
    return file;
  }

  uint64_t sizeOf(const platform::UniqueFd& file, const std::string& path) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
      systemFailure("fstat", errno, path);
      return 0;
    }
    return static_cast<uint64_t>(info.st_size);
  }

  // Reads exactly `length` bytes at `offset`; a file shorter than that is
  // corrupt (it was checked long enough before).
  bool readAt(const platform::UniqueFd& file, const std::string& path, uint64_t offset,
              unsigned char* into, uint64_t length) {
    uint64_t done = 0;
    while (done < length) {
      const std::size_t chunk =
          static_cast<std::size_t>(std::min<uint64_t>(length - done, 1 << 20));
      const ssize_t got = platform::retryOnEintr([&] {
        return ::pread(file.get(), into + done, chunk, static_cast<off_t>(offset + done));
      });
      if (got < 0) {
        systemFailure("pread", errno, path);
        return false;
      }
      if (got == 0) {
        corrupt(path + " ended at byte " + std::to_string(offset + done) + " while being read");
        return false;
      }
      done += static_cast<uint64_t>(got);
    }
    return true;
  }

  void systemFailure(const char* call, int error, const std::string& path) {
    if (failed()) return;
    snapshot_.failure = std::string("cannot ") +
                        (std::strcmp(call, "open") == 0 ? "open " : "read ") + path + ": " +
                        std::strerror(error) + " (" + call + ")";
    setSystemCallFailure(status_, call, error, path);
  }

  void corrupt(const std::string& what) {
    if (failed()) return;
    snapshot_.failure = "the session table is corrupt: " + what;
    if (status_.set(status::kValueNotSupported)) {
      description::addElaboration(status_, "Corrupt session information table");
      description::addUsage(status_, "problem", what);
    }
  }

 private:
  SessionTableSnapshot& snapshot_;
  Status& status_;
};

// Decodes the entries of `bytes` (the used part of the contents after the
// header) as SessionInformationTable::sanitize() checks them.
void decodeEntries(const std::vector<unsigned char>& bytes, SessionTableSnapshot& snapshot) {
  const uint64_t used = bytes.size();
  uint64_t offset = 0;
  while (offset < used) {
    auto entry = decodeEntry(bytes.data() + offset, used - offset);
    if (!entry) {
      snapshot.damagedBytes += used - offset;
      return;
    }
    entry->offset = static_cast<uint32_t>(offset);
    offset += entry->length;
    snapshot.entries.push_back(std::move(*entry));
  }
}

}  // namespace

SessionTableSnapshot readSessionTable(const SharedObjectPlace& place, const std::string& baseName,
                                      Status& status) {
  SessionTableSnapshot snapshot;
  if (status.isError()) return snapshot;
  Reading reading(snapshot, status);

  const std::string lockPath = place.lockPath(baseName + "Mutex");
  const platform::UniqueFd lock = reading.open(lockPath);
  if (!lock) return snapshot;
  // A shared lock on a read-only descriptor; released when `lock` closes.
  if (const int error =
          platform::lockWholeFile(lock.get(), platform::FileLockKind::shared, /*wait=*/true)) {
    reading.systemFailure("fcntl(F_OFD_SETLKW)", error, lockPath);
    return snapshot;
  }

  const std::string sizePath = place.segmentPath(baseName + "GrowableSharedMemorySize");
  const platform::UniqueFd sizeFile = reading.open(sizePath);
  if (!sizeFile) return snapshot;
  // Every process that has the table open holds this segment with a shared
  // lock; with none held, the contents are stale and count as no entries.
  const int held = platform::testWholeFileLock(sizeFile.get(), platform::FileLockKind::exclusive);
  if (held == 0) return snapshot;
  if (held != EAGAIN) {
    reading.systemFailure("fcntl(F_OFD_GETLK)", held, sizePath);
    return snapshot;
  }
  snapshot.inUse = true;

  if (reading.sizeOf(sizeFile, sizePath) < sizeof(uint32_t)) {
    reading.corrupt(sizePath + " is shorter than the 4-byte size word");
    return snapshot;
  }
  uint32_t contentsSize = 0;
  if (!reading.readAt(sizeFile, sizePath, 0, reinterpret_cast<unsigned char*>(&contentsSize),
                      sizeof contentsSize)) {
    return snapshot;
  }
  if (!isGrownContentsSize(contentsSize)) {
    reading.corrupt("the stored contents size " + std::to_string(contentsSize) +
                    " is none that growth makes");
    return snapshot;
  }

  const std::string contentsPath =
      place.segmentPath(baseName + "GrowableSharedMemoryContents" + std::to_string(contentsSize));
  const platform::UniqueFd contents = reading.open(contentsPath);
  if (!contents) {
    reading.corrupt(contentsPath + " is missing");
    return snapshot;
  }
  const uint64_t fileSize = reading.sizeOf(contents, contentsPath);
  if (reading.failed()) return snapshot;
  if (fileSize < contentsSize) {
    reading.corrupt(contentsPath + " holds " + std::to_string(fileSize) + " bytes, not " +
                    std::to_string(contentsSize));
    return snapshot;
  }

  uint32_t used = 0;
  if (!reading.readAt(contents, contentsPath, 0, reinterpret_cast<unsigned char*>(&used),
                      sizeof used)) {
    return snapshot;
  }
  const uint64_t capacity = contentsSize - kHeaderSize;
  uint64_t readable = used;
  if (readable > capacity) {
    snapshot.damagedBytes = readable - capacity;
    readable = capacity;
  }
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(readable));
  } catch (const std::bad_alloc&) {
    status.set(status::kOutOfMemory);
    snapshot.failure =
        "not enough memory to read " + std::to_string(readable) + " bytes of " + contentsPath;
    return snapshot;
  }
  if (!reading.readAt(contents, contentsPath, kHeaderSize, bytes.data(), readable)) {
    return snapshot;
  }
  decodeEntries(bytes, snapshot);
  return snapshot;
}

}  // namespace hsdig::sessiontable
