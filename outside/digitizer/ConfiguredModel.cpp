/*
 * Looks up the model text that the machine's system configuration records for a device name,
 * through a library loaded with dlopen for each call. configuredModel loads the library, resolves
 * its instantiate entry point, creates a framework object and passes it to modelOf. modelOf builds
 * a filter that matches the name on two name properties, searches the local machine, and reads the
 * model property of the single result marked as a device. Reference releases each object the
 * library hands out through that object's own vtable. Every failure along the way ends in
 * std::nullopt.
 */
#include "ConfiguredModel.h"

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "sysconfig/SystemConfiguration.h"

namespace hsdig::sim {
namespace {

// Property identifiers that the library's bags are filtered and read by; the resource text goes
// into both kPropertyUserName and kPropertyName.
constexpr uint32_t kPropertyIsDevice = 0x1024000;
constexpr uint32_t kPropertyUserName = 0x101D000;
constexpr uint32_t kPropertyName = 0x101F000;
constexpr uint32_t kPropertyModel = 0x20000001;

// One reference of the system configuration's objects, released at scope end.
template <class T>
class Reference {
 public:
  Reference() = default;
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
  // Copying is deleted, so each object handed out is released exactly once.
  ~Reference() {
    if (object_) object_->vtbl->release(object_);
  }
  // Used here only on a fresh, empty Reference; an object already held would be overwritten
  // without being released.
  T** out() { return &object_; }
  T* get() const { return object_; }

 private:
  T* object_ = nullptr;
};

// The system configuration's library: by name through this object's
// RUNPATH, else from the folder this object is in. A sanitizer runtime that
// interposes dlopen loses the RUNPATH; the stand-ins all live in one folder.
void* openSystemConfiguration() {
  constexpr const char* kName = "libcvsysapi.so";
  if (void* handle = dlopen(kName, RTLD_NOW | RTLD_LOCAL)) return handle;
  Dl_info self{};
  // dladdr on a function of this shared object yields the path of the file that holds it.
  if (!dladdr(reinterpret_cast<void*>(&openSystemConfiguration), &self) || !self.dli_fname) {
    return nullptr;
  }
  std::string path = self.dli_fname;
  const std::size_t slash = path.rfind('/');
  // A bare file name with no slash gives no folder to look in.
  if (slash == std::string::npos) return nullptr;
  // Keeps the folder and swaps in the library's name, e.g. "dir/libdriver.so" becomes
  // "dir/libcvsysapi.so".
  path.replace(slash + 1, std::string::npos, kName);
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// The library for one lookup; every object is released before it goes.
class Library {
 public:
  Library() : handle_(openSystemConfiguration()) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  // Null when the library failed to load or lacks the entry point.
  cvsysInstantiateFramework3Fn instantiate() const {
    return handle_ ? reinterpret_cast<cvsysInstantiateFramework3Fn>(
                         dlsym(handle_, "cvsysInstantiateFramework3"))
                   : nullptr;
  }

 private:
  void* handle_;
};

std::optional<std::string> modelOf(cvsysFramework* framework, const std::string& resource) {
  Reference<cvsysPropertyBag> filter;
  if (framework->vtbl->createFilter(framework, filter.out()) != CVSYS_OK || !filter.get()) {
    return std::nullopt;
  }
  // Both name properties get the same text; if either set fails, the whole lookup fails.
  for (uint32_t id : {kPropertyUserName, kPropertyName}) {
    if (filter.get()->vtbl->setString(filter.get(), id, resource.c_str()) != CVSYS_OK) {
      return std::nullopt;
    }
  }
  Reference<cvsysPropertyBagCollection> results;
  if (framework->vtbl->search(framework, "//localhost/", filter.get(), CVSYS_SEARCH_ANY,
                              results.out()) != CVSYS_OK ||
      !results.get()) {
    return std::nullopt;
  }
  std::optional<std::string> model;
  const uint32_t count = results.get()->vtbl->count(results.get());
  for (uint32_t i = 0; i < count; ++i) {
    Reference<cvsysPropertyBag> bag;
    // An unreadable item is skipped, not treated as a failure.
    if (results.get()->vtbl->item(results.get(), i, bag.out()) != CVSYS_OK || !bag.get()) continue;
    uint32_t isDevice = 0;
    // Only bags whose device flag reads exactly 1 count; a missing flag or any other value skips
    // the bag.
    if (bag.get()->vtbl->getUInt32(bag.get(), kPropertyIsDevice, &isDevice) != CVSYS_OK ||
        isDevice != 1) {
      continue;
    }
    // Two devices of one name: which one is meant cannot be told here.
    if (model) return std::nullopt;
    char text[64] = "";
    size_t length = 0;
    if (bag.get()->vtbl->getString(bag.get(), kPropertyModel, text, sizeof text, &length) !=
        CVSYS_OK) {
      return std::nullopt;
    }
    // Clamps to the buffer: a reported length of 80 keeps 63 characters, and a length of 5 keeps
    // 5.
    model = std::string(text, length < sizeof text ? length : sizeof text - 1);
  }
  // Stays nullopt when no result was a device.
  return model;
}

}  // namespace

// The catch-all keeps the noexcept promise; std::string allocation, for one, can throw.
std::optional<std::string> configuredModel(const std::string& resource) noexcept {
  try {
    Library library;
    const cvsysInstantiateFramework3Fn instantiate = library.instantiate();
    if (!instantiate) return std::nullopt;
    std::optional<std::string> model;
    {
      // The inner block releases the framework before Library's destructor calls dlclose, so no
      // release runs into an unloaded library.
      Reference<cvsysFramework> framework;
      if (instantiate(1, 0, 2, "", framework.out()) != CVSYS_OK || !framework.get()) {
        return std::nullopt;
      }
      model = modelOf(framework.get(), resource);
    }
    return model;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace hsdig::sim
