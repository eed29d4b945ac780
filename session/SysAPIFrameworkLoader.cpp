#include "session/SysAPIFrameworkLoader.h"

#include "errors/StatusCodes.h"
#include "session/FrameworkInitThread.h"

namespace hsdig {

SysAPIFrameworkLoader::SysAPIFrameworkLoader(std::string libraryName, std::string frameworkPath)
    : libraryName_(std::move(libraryName)), frameworkPath_(std::move(frameworkPath)) {}

// The library stays loaded: objects it handed out may still be referenced
// elsewhere in the process.
SysAPIFrameworkLoader::~SysAPIFrameworkLoader() {
  std::lock_guard lock(startMutex_);
  if (thread_.joinable()) thread_.join();
}

SysAPIFrameworkLoader& SysAPIFrameworkLoader::process() {
  static auto* loader = new SysAPIFrameworkLoader();  // lives until the process ends
  return *loader;
}

SysAPIHandle<cvsysFramework> SysAPIFrameworkLoader::framework(Status& status) {
  {
    std::lock_guard lock(startMutex_);
    if (!started_) {
      started_ = true;
      try {
        thread_ = std::thread(FrameworkInitThread(*this));
      } catch (const std::system_error&) {
        started_ = false;
      }
    }
    if (thread_.joinable()) thread_.join();
    if (!started_) {
      // No thread could be started: nothing to wait for, nothing stored.
      status.set(status::kInternalError);
      return {};
    }
  }
  std::lock_guard lock(resultMutex_);
  if (status_.isError()) {
    if (!status.isError()) status.assign(status_);
    return {};
  }
  return SysAPIHandle<cvsysFramework>::share(framework_.get());
}

bool SysAPIFrameworkLoader::libraryMissing() const {
  std::lock_guard lock(resultMutex_);
  return libraryMissing_;
}

std::chrono::system_clock::time_point SysAPIFrameworkLoader::attemptTime() const {
  std::lock_guard lock(resultMutex_);
  return attemptTime_;
}

std::string SysAPIFrameworkLoader::loadFailure() const {
  std::lock_guard lock(resultMutex_);
  return loadFailure_;
}

}  // namespace hsdig
