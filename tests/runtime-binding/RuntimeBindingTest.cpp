// The development environment's runtime binding against the real stand-in
// runtime (libqlrt.so), loaded as an environment loads it: the module given
// by SetQLRTModule, the one in a thread's slot, the search for a loaded
// runtime, more runtimes than the cache has places, and the three ends of
// the process, each in a child process for its text and exit status.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/RuntimeBinding.h"
#include "hsdigRemote/hsdigRemote.h"
#include "session/IviWrapper.h"
#include "session/LanguageAccessor.h"

namespace hsdig::test {
namespace {

namespace runtime = client::runtime;
namespace fs = std::filesystem;

// A copy of the runtime under a name of its own: another module, with its
// own state, as a second installation of the environment would be. Each
// copy's file has its own modification time, so each is another build (a
// module version of its own).
class RuntimeCopies {
 public:
  RuntimeCopies() {
    char folder[] = "/tmp/hsdig-qlrt-XXXXXX";
    if (::mkdtemp(folder)) folder_ = folder;
  }
  ~RuntimeCopies() {
    for (void* module : open_) ::dlclose(module);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // The file of copy `i`, made when first asked for.
  std::string path(int i) {
    const std::string path = folder_ + "/libqlrt-copy" + std::to_string(i) + ".so";
    if (!fs::exists(path)) {
      fs::copy_file(HSDIG_QLRT_LIBRARY, path);
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1 + i));
    }
    return path;
  }
  void* load(int i) {
    void* module = ::dlopen(path(i).c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << ::dlerror();
    open_.push_back(module);
    return module;
  }
  void unload(void* module) {
    std::erase(open_, module);
    ::dlclose(module);
  }

 private:
  std::string folder_;
  std::vector<void*> open_;
};

void setLanguage(void* module, const char* name) {
  auto set = reinterpret_cast<void (*)(const char*)>(::dlsym(module, "qlrtTestingSetLanguage"));
  ASSERT_NE(set, nullptr);
  set(name);
}

// The language the binding's GetLangStr gives on this thread.
std::string languageThroughBinding() {
  char name[32] = "";
  reinterpret_cast<QLGetLangStrFn>(runtime::getLangStr().resolve())(name, sizeof name);
  return name;
}

class RuntimeBindingTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime::testing::reset(); }
  void TearDown() override { runtime::testing::reset(); }
};

TEST_F(RuntimeBindingTest, TheGivenModuleServesTheMemoryManager) {
  RuntimeCopies copies;
  void* module = copies.load(0);
  SetQLRTModule(module);
  auto newHandle = reinterpret_cast<QLNewHandleFn>(runtime::newHandle().resolve());
  auto size = reinterpret_cast<QLGetHandleSizeFn>(runtime::getHandleSize().resolve());
  auto resize = reinterpret_cast<QLSetHandleSizeFn>(runtime::setHandleSize().resolve());
  auto dispose = reinterpret_cast<QLDisposeHandleFn>(runtime::disposeHandle().resolve());
  EXPECT_EQ(reinterpret_cast<void*>(newHandle), ::dlsym(module, "DSNewHandle"));
  QLHandle handle = newHandle(16);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(size(handle), 16);
  EXPECT_EQ(resize(handle, 4096), QL_MG_NO_ERR);
  EXPECT_EQ(size(handle), 4096);
  EXPECT_EQ(dispose(handle), QL_MG_NO_ERR);
  const uint8_t abc[] = {3, 'a', 'b', 'c'}, abd[] = {3, 'a', 'b', 'd'};
  auto compare = reinterpret_cast<QLPStrCmpFn>(runtime::pStrCmp().resolve());
  EXPECT_LT(compare(abc, abd), 0);
  EXPECT_EQ(compare(abc, abc), 0);
}

TEST_F(RuntimeBindingTest, AThreadsSlotComesFirstAndOnlyForThatThread) {
  RuntimeCopies copies;
  void* given = copies.load(0);
  void* threads = copies.load(1);
  setLanguage(given, "German");
  setLanguage(threads, "French");
  SetQLRTModule(given);
  pthread_key_t key;
  ASSERT_EQ(::pthread_key_create(&key, nullptr), 0);
  SetQLRTTLSIndex(static_cast<uint32_t>(key));
  std::string inThread;
  std::thread withSlot([&] {
    ::pthread_setspecific(key, threads);
    inThread = languageThroughBinding();
  });
  withSlot.join();
  EXPECT_EQ(inThread, "French");
  EXPECT_EQ(languageThroughBinding(), "German") << "a thread without the slot";
  EXPECT_EQ(runtime::hostLanguage(), "German");
  IviWrapper sessionZero(0);
  EXPECT_EQ(languageOf(sessionZero), 2u) << "the environment's language became the default";
  // 0xFFFFFFFF turns the slot off.
  SetQLRTTLSIndex(0xFFFFFFFFu);
  std::thread withoutSlot([&] {
    ::pthread_setspecific(key, threads);
    inThread = languageThroughBinding();
  });
  withoutSlot.join();
  EXPECT_EQ(inThread, "German");
  ::pthread_key_delete(key);
}

TEST_F(RuntimeBindingTest, ALoadedRuntimeIsFoundWithoutBeingGiven) {
  EXPECT_EQ(runtime::findModule(), nullptr) << "no runtime in the process yet";
  EXPECT_EQ(runtime::hostLanguage(), std::nullopt);
  // By its path: a sanitizer's dlopen does not search this program's
  // RUNPATH. The binding finds it by its name among the loaded objects.
  void* loaded = ::dlopen(HSDIG_QLRT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(loaded, nullptr) << ::dlerror();
  EXPECT_EQ(runtime::findModule(), loaded);
  setLanguage(loaded, "Japanese");
  EXPECT_EQ(languageThroughBinding(), "Japanese");
  ::dlclose(loaded);
}

// Eight places per function: a ninth module takes the place of one that was
// unloaded.
TEST_F(RuntimeBindingTest, ANinthModuleTakesThePlaceOfAnUnloadedOne) {
  RuntimeCopies copies;
  std::vector<void*> modules;
  for (int i = 0; i < runtime::kCacheEntries; ++i) {
    modules.push_back(copies.load(i));
    SetQLRTModule(modules.back());
    EXPECT_EQ(runtime::newHandle().resolve(), ::dlsym(modules.back(), "DSNewHandle"));
  }
  copies.unload(modules[3]);
  void* ninth = copies.load(runtime::kCacheEntries);
  SetQLRTModule(ninth);
  EXPECT_EQ(runtime::newHandle().resolve(), ::dlsym(ninth, "DSNewHandle"));
  SetQLRTModule(modules[0]);
  EXPECT_EQ(runtime::newHandle().resolve(), ::dlsym(modules[0], "DSNewHandle"))
      << "the others keep their places";
}

// Runs `body` in a child process; its standard error and exit status.
std::pair<std::string, int> inChild(const std::function<void()>& body) {
  int err[2];
  if (::pipe(err) != 0) return {"", -1};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(err[1], 2);
    body();
    ::_exit(0);
  }
  ::close(err[1]);
  std::string text;
  char chunk[256];
  ssize_t got;
  while ((got = ::read(err[0], chunk, sizeof chunk)) > 0) text.append(chunk, size_t(got));
  ::close(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(RuntimeBindingTest, WithoutAUsableRuntimeTheProcessEndsWithTheText) {
  auto none = inChild([] { runtime::newHandle().resolve(); });
  EXPECT_EQ(none.second, 1);
  EXPECT_EQ(none.first, "Fatal Error: quillov.lib was not called from a Quillo process.\n");

  // A module without the function: the IVI engine stand-in is no runtime.
  auto missing = inChild([] {
    SetQLRTModule(::dlopen(HSDIG_IVI_LIBRARY, RTLD_NOW | RTLD_LOCAL));
    runtime::setHandleSize().resolve();
  });
  EXPECT_EQ(missing.second, 1);
  EXPECT_EQ(missing.first, "Fatal Error: quillov.lib could not locate \"DSSetHandleSize\".\n");

  RuntimeCopies copies;
  for (int i = 0; i <= runtime::kCacheEntries; ++i) copies.path(i);
  auto full = inChild([&] {
    for (int i = 0; i <= runtime::kCacheEntries; ++i) {
      SetQLRTModule(::dlopen(copies.path(i).c_str(), RTLD_NOW | RTLD_LOCAL));
      runtime::disposeHandle().resolve();
    }
  });
  EXPECT_EQ(full.second, 1);
  EXPECT_EQ(full.first,
            "Fatal Error: quillov.lib was unable to locate a suitable location to resolve "
            "\"DSDisposeHandle\". This may happen when too many instances of Quillo have been "
            "loaded into the same process.\n");
}

}  // namespace
}  // namespace hsdig::test
