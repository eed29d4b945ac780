// A host program that uses Thrift itself: it points Thrift's process-wide
// diagnostic output at a function of its own, loads libhsdigRemote.so,
// unloads it again, and checks after each step that its own function still
// receives the lines it logs. A guest library must leave that output as the
// host set it; one that points it into its own code makes the host lose its
// lines while loaded and crash on the first line after unloading.
//
//   thrift_output_host LIBRARY
//
// Exit 0 when every line reached the host's function, 1 with the reason on
// standard error when one did not, 2 for bad usage or a failed load or
// unload.
#include <dlfcn.h>
#include <thrift/Thrift.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> received;

void hostOutput(const char* line) {
  received.emplace_back(line);
}

// Logs `line` through Thrift's output; true when the host's function got it.
bool reachesTheHost(const char* line) {
  const size_t before = received.size();
  apache::thrift::GlobalOutput(line);
  return received.size() == before + 1 && received.back() == line;
}

int lost(const char* when) {
  std::fprintf(stderr, "a Thrift line logged %s did not reach the host's output function\n", when);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: thrift_output_host LIBRARY\n");
    return 2;
  }
  const char* path = argv[1];
  apache::thrift::GlobalOutput.setOutputFunction(&hostOutput);
  if (!reachesTheHost("host: before loading")) return lost("before loading");

  void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, ::dlerror());
    return 2;
  }
  if (!reachesTheHost("host: while loaded")) return lost("while the library is loaded");

  if (::dlclose(library) != 0) {
    std::fprintf(stderr, "cannot unload %s: %s\n", path, ::dlerror());
    return 2;
  }
  // The line below proves something only when the library's code is gone.
  if (void* still = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD); still != nullptr) {
    std::fprintf(stderr, "%s stayed loaded after dlclose\n", path);
    ::dlclose(still);
    return 2;
  }
  if (!reachesTheHost("host: after unloading")) return lost("after the library was unloaded");

  std::printf("%zu lines reached the host\n", received.size());
  return 0;
}
