/*
 * Opens a library by the given name and, when a bare name fails, retries it in the folders beside
 * the object holding this code.
 */
#include "session/LibraryLoader.h"

#include <dlfcn.h>

namespace hsdig {

void* openLibraryBesideSelf(const std::string& name, std::string& failure) {
  if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  const char* why = dlerror();
  failure += (why ? why : name) + std::string("\n");
  if (name.find('/') != std::string::npos) return nullptr;
  Dl_info self{};
  // For an object at /a/lib/libself.so, "libivi.so" is retried as /a/lib/libivi.so, then
  // /a/lib/../lib/libivi.so.
  if (!dladdr(reinterpret_cast<void*>(&openLibraryBesideSelf), &self) || !self.dli_fname)
    return nullptr;
  std::string origin = self.dli_fname;
  const size_t slash = origin.rfind('/');
  if (slash == std::string::npos) return nullptr;
  origin.resize(slash);
  for (const std::string& folder : {origin, origin + "/../lib"}) {
    const std::string path = folder + "/" + name;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    // The retries' errors are cleared, so only the first attempt's reason reaches failure.
    dlerror();
  }
  return nullptr;
}

}  // namespace hsdig
