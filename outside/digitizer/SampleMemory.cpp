/*
 * Owns one private anonymous mapping of `count` 16-bit codes. The constructor maps it and advises
 * huge pages. Moves hand over the pointer and size and leave the source empty. `release` unmaps
 * whatever is held, so destruction and move-assignment each free a mapping once.
 */
#include "SampleMemory.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace hsdig::sim {

SampleMemory::SampleMemory(std::size_t count) : bytes_(count * sizeof(std::int16_t)) {
  // Zero codes maps nothing: `get()` stays null and the object tests false.
  if (count == 0) {
    bytes_ = 0;
    return;
  }
  void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Advice only: without transparent huge pages the memory works the same.
  madvise(p, bytes_, MADV_HUGEPAGE);
  codes_ = static_cast<std::int16_t*>(p);
}

SampleMemory::SampleMemory(SampleMemory&& other) noexcept
    : codes_(std::exchange(other.codes_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

SampleMemory& SampleMemory::operator=(SampleMemory&& other) noexcept {
  if (this != &other) {
    release();
    codes_ = std::exchange(other.codes_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

SampleMemory::~SampleMemory() {
  release();
}

void SampleMemory::release() noexcept {
  if (codes_) munmap(codes_, bytes_);
  codes_ = nullptr;
  bytes_ = 0;
}

}  // namespace hsdig::sim
