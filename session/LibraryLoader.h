// Loading an outside component's library by name.
#pragma once

#include <string>

namespace hsdig {

// dlopen of `name` (RTLD_NOW | RTLD_LOCAL). A bare name is found through
// the RUNPATH of the library; when a sanitizer runtime interposes dlopen,
// that RUNPATH is lost, so the folders it names ($ORIGIN and $ORIGIN/../lib
// of the object holding this code) are also tried explicitly. On failure
// answers null and appends dlopen's reasons to `failure`, one per line.
void* openLibraryBesideSelf(const std::string& name, std::string& failure);

}  // namespace hsdig
