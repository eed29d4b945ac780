// SysAPIFrameworkLoader: the system configuration's framework for the
// process, started once on its own thread on first use.
//
// The first caller of framework() starts one FrameworkInitThread, which
// loads the library by name ("libcvsysapi.so" unless a test names another)
// and calls cvsysInstantiateFramework3(1, 0, 2, path); the thread stores
// the outcome under the result lock. Every caller waits for that thread,
// then takes a new reference to the framework, or the stored failure:
// -52003 with a description prepared for the translator that records the
// library's code. A library that cannot be loaded is not a failure: the
// framework is then absent (libraryMissing()), and lookups answer that
// nothing was found.
//
// Locks: startMutex_ (start and wait), then resultMutex_ (the stored
// outcome); never the other way round. Any thread may call.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "errors/Status.h"
#include "session/SystemAPIHelper.h"

namespace hsdig {

// "//localhost/" followed by this is the search path of device bags.
inline constexpr const char* kDefaultFrameworkPath = "";

class SysAPIFrameworkLoader {
 public:
  static constexpr const char* kLibraryName = "libcvsysapi.so";

  // Tests name another library (a missing one) or another path.
  explicit SysAPIFrameworkLoader(std::string libraryName = kLibraryName,
                                 std::string frameworkPath = kDefaultFrameworkPath);
  ~SysAPIFrameworkLoader();
  SysAPIFrameworkLoader(const SysAPIFrameworkLoader&) = delete;
  SysAPIFrameworkLoader& operator=(const SysAPIFrameworkLoader&) = delete;

  // The process-wide loader, created on first use, never destroyed.
  static SysAPIFrameworkLoader& process();

  // Starts the framework unless it was started, waits for the start, and
  // answers a new reference; an empty handle when the library is missing
  // (status untouched) or the start failed (status set, unless it already
  // held an error).
  SysAPIHandle<cvsysFramework> framework(Status& status);

  const std::string& frameworkPath() const noexcept { return frameworkPath_; }
  // After framework(): whether the library could not be loaded, and why.
  bool libraryMissing() const;
  std::string loadFailure() const;
  // When the start was attempted (the epoch before it was).
  std::chrono::system_clock::time_point attemptTime() const;

 private:
  friend class FrameworkInitThread;

  const std::string libraryName_;
  const std::string frameworkPath_;

  std::mutex startMutex_;
  bool started_ = false;  // guarded by startMutex_
  std::thread thread_;    // guarded by startMutex_

  mutable std::mutex resultMutex_;
  Status status_;                                      // guarded by resultMutex_
  std::chrono::system_clock::time_point attemptTime_;  // guarded by resultMutex_
  SysAPIHandle<cvsysFramework> framework_;             // guarded by resultMutex_
  bool libraryMissing_ = false;                        // guarded by resultMutex_
  std::string loadFailure_;                            // guarded by resultMutex_
  void* library_ = nullptr;  // written by the init thread before it ends; never closed
};

}  // namespace hsdig
