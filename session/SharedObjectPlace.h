// Where the shared objects of the session table live on this machine.
//
// Production code uses machineWide(): segment files under
// "/dev/shm/Corvana/Shared Memory/lodge/shm/", lock files under
// ".../lodge/lock/", and POSIX named semaphores "/NAME". Tests build a place
// of their own (a private root folder and a semaphore prefix), so test runs
// side by side neither disturb each other nor a real installation. Nothing
// here reads the environment.
#pragma once

#include <string>

#include "errors/Status.h"

namespace hsdig::sessiontable {

class SharedObjectPlace {
 public:
  // `root` is an absolute folder; `semaphorePrefix` goes between the "/" and
  // the name of every semaphore.
  SharedObjectPlace(std::string root, std::string semaphorePrefix);
  static SharedObjectPlace machineWide();

  const std::string& root() const noexcept { return root_; }
  std::string segmentPath(const std::string& name) const { return root_ + "/shm/" + name; }
  std::string lockPath(const std::string& name) const { return root_ + "/lock/" + name; }
  std::string semaphoreName(const std::string& name) const { return "/" + semaphorePrefix_ + name; }
  // Where the C library keeps the named semaphores as files, and the start
  // of their file names for this place ("sem." then the prefix).
  static std::string semaphoreFolder() { return "/dev/shm"; }
  std::string semaphoreFilePrefix() const { return "sem." + semaphorePrefix_; }

  // Creates the missing folders (shared by every user, sticky); a failure
  // sets -52008 with the system's record.
  void makeFolders(Status& status) const;

 private:
  std::string root_;
  std::string semaphorePrefix_;
};

// Sets -52008 on `status` with a record of the failed call: "api" "posix",
// the errno as "code", the system's message as "string", then the path.
void setSystemCallFailure(Status& status, const char* call, int error, const std::string& path);

}  // namespace hsdig::sessiontable
