// The development environment's runtime as the host-environment exports
// call it: six functions found by name in the runtime module, each through
// a record with a cache of 8 (module, version, address) entries, so that a
// process that loads several runtimes (or one runtime again) calls each
// through its own module.
//
// The runtime module, in this order: the thread-local value at the index
// the environment gave with SetQLRTTLSIndex (a pthread_key_t; 0xFFFFFFFF:
// none), the module it gave with SetQLRTModule (a dlopen handle), the main
// program when it (or a library loaded with it) exports "gQLRTVersion" or
// "AZNewHandle", then "libqlrt.so" and "libqlffrt.so" when they are loaded
// already (RTLD_NOLOAD). A module's version identifies the file it was
// loaded from (device, inode and modification time), so another build of
// the runtime is another version.
//
// Without a runtime, or when a function cannot be found or placed, the
// process ends: the text goes to standard error (the environment's message
// box, "Fatal Error") and the exit status is 1. That happens only when a
// runtime function is first needed.
//
// Threads: entries are claimed with compare-and-swap; any thread may call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "qlruntime/QLRuntime.h"

namespace hsdig::client::runtime {

inline constexpr uint32_t kNoTlsIndex = 0xFFFFFFFFu;
inline constexpr int kCacheEntries = 8;

// One imported function and the places it was found.
class RuntimeFunction {
 public:
  explicit constexpr RuntimeFunction(const char* name) : name_(name) {}
  const char* name() const { return name_; }
  // The function's address in the current runtime module; ends the process
  // when there is none (see above).
  void* resolve();
  // Empties every cache entry (tests).
  void clear();

 private:
  struct Entry {
    std::atomic<void*> module{nullptr};  // null: empty
    std::atomic<uint64_t> version{0};
    std::atomic<void*> address{nullptr};
    std::atomic<uint64_t> file{0};  // the module's file, to tell it is loaded
  };
  const char* name_;
  std::array<Entry, kCacheEntries> cache_{};
};

// The six records.
RuntimeFunction& newHandle();
RuntimeFunction& getHandleSize();
RuntimeFunction& disposeHandle();
RuntimeFunction& setHandleSize();
RuntimeFunction& pStrCmp();
RuntimeFunction& getLangStr();

// The binding's state as the environment sets it.
void setModule(void* module);
void setTlsIndex(uint32_t index);

// The runtime module by the search above, or null without ending the
// process (the host language query asks whether a runtime is there).
void* findModule();

// The environment's language name when a runtime is in the process.
std::optional<std::string> hostLanguage();

namespace testing {
// Clears the stored module and index and every cache entry.
void reset();
}  // namespace testing

}  // namespace hsdig::client::runtime
