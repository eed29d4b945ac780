// libqlrt.so, the stand-in of the development environment's runtime: a
// memory manager of relocatable blocks behind handles, Pascal-string
// comparison and the environment's language. Test hooks make the next
// DSSetHandleSize fail with a chosen error and set the language.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "qlruntime/QLRuntime.h"

#define QLRT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A block keeps its size in front of the caller's bytes.
struct Block {
  size_t size;
  // Aligned to `std::max_align_t`, so the bytes a handle points at suit any type; the size sits
  // just before them.
  alignas(std::max_align_t) unsigned char bytes[1];
};

// Steps back from the handle's master pointer to the block header, so it is valid only for
// pointers stored by `DSNewHandle` or `DSSetHandleSize`.
Block* blockOf(QLHandle handle) {
  return reinterpret_cast<Block*>(static_cast<unsigned char*>(*handle) - offsetof(Block, bytes));
}

// Zero means no failure is armed. The test hook stores an error, and the exchange in
// `DSSetHandleSize` consumes it, so only the next call fails.
std::atomic<int32_t> nextSetSizeFailure{0};
std::mutex languageMutex;
std::string language = "English";

}  // namespace

extern "C" {
__attribute__((visibility("default"))) uint32_t gQLRTVersion = 0x20000001;
}

QLRT_EXPORT QLHandle DSNewHandle(size_t size) {
  // A zero-size request still allocates one byte so the handle has a real block, while the
  // recorded size stays 0.
  auto* block = static_cast<Block*>(std::calloc(1, offsetof(Block, bytes) + (size ? size : 1)));
  if (!block) return nullptr;
  block->size = size;
  // The handle is a separate pointer cell, so a resize can move the block and update the cell
  // while callers keep the same handle.
  auto* handle = static_cast<QLHandle>(std::malloc(sizeof(void*)));
  if (!handle) {
    std::free(block);
    return nullptr;
  }
  *handle = block->bytes;
  return handle;
}

QLRT_EXPORT int32_t DSGetHandleSize(QLHandle handle) {
  if (!handle || !*handle) return -1;
  return static_cast<int32_t>(blockOf(handle)->size);
}

QLRT_EXPORT QLMgErr DSDisposeHandle(QLHandle handle) {
  if (!handle) return QL_MG_ARG_ERR;
  if (*handle) std::free(blockOf(handle));
  std::free(handle);
  return QL_MG_NO_ERR;
}

QLRT_EXPORT QLMgErr DSSetHandleSize(QLHandle handle, size_t size) {
  if (const int32_t failure = nextSetSizeFailure.exchange(0)) return failure;
  if (!handle || !*handle || size > (size_t{1} << 40)) return QL_MG_ARG_ERR;
  Block* old = blockOf(handle);
  auto* block = static_cast<Block*>(std::realloc(old, offsetof(Block, bytes) + (size ? size : 1)));
  if (!block) return QL_MG_FULL_ERR;
  // Grown bytes are zeroed, matching the zero-filled bytes of a new handle.
  if (size > block->size) std::memset(block->bytes + block->size, 0, size - block->size);
  block->size = size;
  *handle = block->bytes;
  return QL_MG_NO_ERR;
}

QLRT_EXPORT int32_t PStrCmp(const uint8_t* a, const uint8_t* b) {
  const int common = std::min(a[0], b[0]);
  const int order = std::memcmp(a + 1, b + 1, static_cast<size_t>(common));
  if (order != 0) return order;
  // When one string is a prefix of the other, the shorter orders first: "ab" against "abc" finds
  // two equal bytes, then returns 2 - 3 = -1.
  return int32_t(a[0]) - int32_t(b[0]);
}

QLRT_EXPORT int32_t GetLangStr(char* buffer, int32_t bufferSize) {
  std::lock_guard<std::mutex> lock(languageMutex);
  if (buffer && bufferSize > 0) {
    const size_t n = std::min(language.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, language.data(), n);
    buffer[n] = '\0';
  }
  // Returns the full length even when the copy was truncated, so a result at or above `bufferSize`
  // tells the caller the buffer was too small.
  return static_cast<int32_t>(language.size());
}

// Test hooks.
QLRT_EXPORT void qlrtTestingFailNextSetHandleSize(int32_t error) {
  nextSetSizeFailure = error;
}

QLRT_EXPORT void qlrtTestingSetLanguage(const char* name) {
  std::lock_guard<std::mutex> lock(languageMutex);
  language = name ? name : "";
}
