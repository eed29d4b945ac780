// The acquisition memory of one channel: 16-bit codes in anonymous pages of
// their own, asked for as huge pages while still untouched, so that a
// record of tens of millions of samples costs a few faults instead of one per
// 4 KiB when the generator first writes it. Left uninitialised: the
// generator writes every element before anything reads it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hsdig::sim {

class SampleMemory {
 public:
  SampleMemory() = default;
  // `count` codes; throws std::bad_alloc when the pages cannot be had.
  explicit SampleMemory(std::size_t count);
  SampleMemory(SampleMemory&& other) noexcept;
  SampleMemory& operator=(SampleMemory&& other) noexcept;
  SampleMemory(const SampleMemory&) = delete;
  SampleMemory& operator=(const SampleMemory&) = delete;
  ~SampleMemory();

  std::int16_t* get() const { return codes_; }
  explicit operator bool() const { return codes_ != nullptr; }

 private:
  void release() noexcept;
  std::int16_t* codes_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace hsdig::sim
