// A host process that owns a driver session, serves it through
// libhsdigRemote.so and unloads the library without freeing the server.
// Every thread of the server must have ended by then: one that ran on into
// the unmapped library would kill this process.
//
// usage: server_unload_host LIBRARY
// Prints "served and unloaded" and exits 0 when all went well.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "hsdig.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: server_unload_host LIBRARY\n");
    return 2;
  }
  ViSession host = 0;
  if (hsdig_InitWithOptions(const_cast<ViRsrc>("SIM::UNLOAD"), VI_FALSE, VI_FALSE, "", &host) != 0) {
    std::fprintf(stderr, "no driver session\n");
    return 1;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  using Allocate = ViStatus (*)(ViConstString, ViSession);
  auto allocate = reinterpret_cast<Allocate>(dlsym(library, "hsdigRemote_AllocateServer"));
  if (allocate == nullptr) {
    std::fprintf(stderr, "no AllocateServer\n");
    return 1;
  }
  // A resource of this process alone, in the machine's socket folder.
  const std::string resource = "SIM::UNLOAD" + std::to_string(::getpid());
  const ViStatus status = allocate(resource.c_str(), host);
  if (status != 0) {
    std::fprintf(stderr, "AllocateServer gave %d\n", static_cast<int>(status));
    return 1;
  }
  if (dlclose(library) != 0) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  // Time for a thread that outlived the unload to wake into unmapped code:
  // the servers' timers fire within milliseconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::printf("served and unloaded\n");
  hsdig_close(host);
  return 0;
}
