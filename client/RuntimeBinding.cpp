#include "client/RuntimeBinding.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace hsdig::client::runtime {

namespace {

std::atomic<void*> storedModule{nullptr};
std::atomic<uint32_t> storedTlsIndex{kNoTlsIndex};

// The runtime's message box: the text on standard error, then the end of
// the process with status 1 (no exit handlers run: the process is in an
// unknown state, and a library must not run its host's handlers for it).
[[noreturn]] void fatal(const std::string& text) {
  std::fprintf(stderr, "Fatal Error: %s\n", text.c_str());
  std::fflush(stderr);
  ::_exit(1);
}

// Which file a module was loaded from, and which build of it.
struct ModuleIdentity {
  uint64_t file = 0;
  uint64_t version = 0;
};

ModuleIdentity identityOfPath(const char* path) {
  struct stat info {};
  if (path == nullptr || *path == '\0') path = "/proc/self/exe";
  if (::stat(path, &info) != 0) return {};
  ModuleIdentity id;
  id.file = (static_cast<uint64_t>(info.st_dev) << 40) ^ static_cast<uint64_t>(info.st_ino);
  id.version = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000007ull ^
               static_cast<uint64_t>(info.st_mtim.tv_nsec) ^
               static_cast<uint64_t>(info.st_size) << 32;
  if (id.version == 0) id.version = 1;
  return id;
}

ModuleIdentity identityOf(void* module) {
  link_map* map = nullptr;
  if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
  return identityOfPath(map->l_name);
}

// Whether an object of file `file` is loaded in the process.
bool fileLoaded(uint64_t file) {
  struct Search {
    uint64_t file;
    bool found;
  } search{file, false};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (identityOfPath(info->dlpi_name).file == s->file) s->found = true;
        return s->found ? 1 : 0;
      },
      &search);
  return search.found;
}

}  // namespace

void setModule(void* module) {
  storedModule = module;
}

void setTlsIndex(uint32_t index) {
  storedTlsIndex = index;
}

void* findModule() {
  const uint32_t index = storedTlsIndex.load();
  if (index != kNoTlsIndex) {
    if (void* own = ::pthread_getspecific(static_cast<pthread_key_t>(index))) return own;
  }
  if (void* module = storedModule.load()) return module;
  if (void* program = ::dlopen(nullptr, RTLD_LAZY)) {
    if (::dlsym(program, QL_RUNTIME_VERSION_SYMBOL) || ::dlsym(program, "AZNewHandle")) {
      return program;
    }
  }
  // Only a runtime that is loaded already; the reference taken to ask is
  // given back at once, so the library changes nothing about its lifetime.
  for (const char* name : {"libqlrt.so", "libqlffrt.so"}) {
    if (void* module = ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) {
      ::dlclose(module);
      return module;
    }
  }
  return nullptr;
}

void* RuntimeFunction::resolve() {
  void* module = findModule();
  if (module == nullptr) fatal("quillov.lib was not called from a Quillo process.");
  const ModuleIdentity id = identityOf(module);
  auto locate = [&](Entry& entry) {
    void* address = ::dlsym(module, name_);
    if (address == nullptr) fatal(std::string("quillov.lib could not locate \"") + name_ + "\".");
    entry.version = id.version;
    entry.file = id.file;
    entry.address = address;
    return address;
  };
  for (Entry& entry : cache_) {
    if (entry.module.load() == module && entry.version.load() == id.version) {
      if (void* address = entry.address.load()) return address;
    }
  }
  // The same module rebuilt, or another module of this build: refreshed.
  for (Entry& entry : cache_) {
    void* held = entry.module.load();
    if (held != nullptr && (held == module) != (entry.version.load() == id.version)) {
      entry.module = module;
      return locate(entry);
    }
  }
  for (Entry& entry : cache_) {
    void* empty = nullptr;
    if (entry.module.compare_exchange_strong(empty, module)) return locate(entry);
  }
  // Full: an entry whose module is no longer loaded is taken over.
  for (Entry& entry : cache_) {
    void* held = entry.module.load();
    if (held != module && !fileLoaded(entry.file.load()) &&
        entry.module.compare_exchange_strong(held, module)) {
      return locate(entry);
    }
  }
  fatal(std::string("quillov.lib was unable to locate a suitable location to resolve \"") + name_ +
        "\". This may happen when too many instances of Quillo have been loaded into the same "
        "process.");
}

#define HSDIG_RUNTIME_FUNCTION(accessor, name) \
  RuntimeFunction& accessor() {                \
    static RuntimeFunction function(name);     \
    return function;                           \
  }
HSDIG_RUNTIME_FUNCTION(newHandle, "DSNewHandle")
HSDIG_RUNTIME_FUNCTION(getHandleSize, "DSGetHandleSize")
HSDIG_RUNTIME_FUNCTION(disposeHandle, "DSDisposeHandle")
HSDIG_RUNTIME_FUNCTION(setHandleSize, "DSSetHandleSize")
HSDIG_RUNTIME_FUNCTION(pStrCmp, "PStrCmp")
HSDIG_RUNTIME_FUNCTION(getLangStr, "GetLangStr")
#undef HSDIG_RUNTIME_FUNCTION

std::optional<std::string> hostLanguage() {
  void* module = findModule();
  if (module == nullptr) return std::nullopt;
  auto function = reinterpret_cast<QLGetLangStrFn>(::dlsym(module, "GetLangStr"));
  if (function == nullptr) return std::nullopt;
  char name[64] = "";
  function(name, sizeof name);
  return std::string(name);
}

void RuntimeFunction::clear() {
  for (Entry& entry : cache_) {
    entry.module = nullptr;
    entry.version = 0;
    entry.address = nullptr;
    entry.file = 0;
  }
}

namespace testing {
void reset() {
  storedModule = nullptr;
  storedTlsIndex = kNoTlsIndex;
  for (RuntimeFunction* f : {&newHandle(), &getHandleSize(), &disposeHandle(), &setHandleSize(),
                             &pStrCmp(), &getLangStr()}) {
    f->clear();
  }
}
}  // namespace testing

}  // namespace hsdig::client::runtime
