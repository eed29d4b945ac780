/*
 * Runs on its own thread: it loads the system configuration library beside this one, looks up
 * cvsysInstantiateFramework3 and calls it. The outcome is stored in the loader in one locked step.
 * All the work happens before resultMutex_ is taken, so the lock is held only for the stores.
 */
#include "session/FrameworkInitThread.h"

#include <dlfcn.h>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "session/LibraryLoader.h"
#include "session/SysAPIFrameworkLoader.h"

namespace hsdig {

void FrameworkInitThread::operator()() noexcept {
  SysAPIFrameworkLoader& loader = loader_;
  std::string failure;
  void* library = openLibraryBesideSelf(loader.libraryName_, failure);
  Status status;
  SysAPIHandle<cvsysFramework> framework;
  bool missing = false;
  try {
    if (!library) {
      // A library that cannot be opened leaves the status clean and sets only `missing`; the
      // reason is in `failure`.
      missing = true;
    } else if (auto instantiate = reinterpret_cast<cvsysInstantiateFramework3Fn>(
                   dlsym(library, "cvsysInstantiateFramework3"));
               !instantiate) {
      status.set(status::kInternalError);
      description::prepare(status, false);
      description::addInternalError(
          status, "dlsym", 0, "cvsysInstantiateFramework3 is missing from " + loader.libraryName_);
    } else if (const cvsysStatus code =
                   instantiate(1, 0, 2, loader.frameworkPath_.c_str(), framework.out());
               code != CVSYS_OK || !framework) {
      // A call that reports success but produces no framework is treated like a failed call, and
      // any partial handle is dropped.
      framework.reset();
      status.set(status::kInternalError);
      description::prepare(status, false);
      description::addInternalError(status, "cvsysInstantiateFramework3", code,
                                    "the system configuration framework did not start");
    }
  } catch (...) {
    // Only memory can run out here; the stored status says so.
    status.reset();
    status.set(status::kOutOfMemory);
  }
  std::lock_guard lock(loader.resultMutex_);
  loader.library_ = library;
  loader.status_ = std::move(status);
  loader.attemptTime_ = std::chrono::system_clock::now();
  loader.framework_ = std::move(framework);  // releases an earlier framework
  loader.libraryMissing_ = missing;
  loader.loadFailure_ = std::move(failure);
}

}  // namespace hsdig
