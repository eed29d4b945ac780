/*
 * Maps a file shared and read/write, first growing the file when it is shorter than the mapping.
 * The mapping is unmapped on reset, move-assignment or destruction; a move hands over pointer and
 * size and leaves the source empty.
 */
#include "platform/SharedMapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/Retry.h"

namespace hsdig::platform {

SharedMapping::SharedMapping(SharedMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SharedMapping& SharedMapping::operator=(SharedMapping&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

int SharedMapping::map(int fd, std::size_t size) noexcept {
  // Any earlier mapping is dropped first, so a failed map leaves the object empty rather than
  // still holding the old one.
  reset();
  if (size == 0) return EINVAL;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  // Only a shorter file is extended: a file of 8192 bytes mapped with size 4096 stays 8192 bytes
  // long.
  if (static_cast<unsigned long long>(info.st_size) < size) {
    if (retryOnEintr([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) != 0) {
      return errno;
    }
  }
  void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) return errno;
  data_ = static_cast<unsigned char*>(address);
  size_ = size;
  return 0;
}

void SharedMapping::reset() noexcept {
  // munmap needs the mapped length, which is why size_ is kept beside data_.
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace hsdig::platform
