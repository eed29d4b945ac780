// Sole owner of one shared read/write mapping of a file.
#pragma once

#include <cstddef>

namespace hsdig::platform {

class SharedMapping {
 public:
  SharedMapping() noexcept = default;
  SharedMapping(SharedMapping&& other) noexcept;
  SharedMapping& operator=(SharedMapping&& other) noexcept;
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;
  ~SharedMapping() { reset(); }

  // Makes the file `fd` at least `size` bytes long (never shorter: other
  // processes may map more of it) and maps its first `size` bytes shared.
  // Mapping past the end of a file would turn every access there into
  // SIGBUS, hence the length check first. Returns 0 or the errno.
  int map(int fd, std::size_t size) noexcept;
  void reset() noexcept;

  unsigned char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool valid() const noexcept { return data_ != nullptr; }

 private:
  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace hsdig::platform
