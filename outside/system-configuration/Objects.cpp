// The objects of the stand-in system configuration and its entry points.
// Every object starts with its table of functions (the interface's layout),
// then a reference count; the last release deletes it.
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Database.h"
#include "Diagnostics.h"
#include "sysconfig/SystemConfiguration.h"

// Gives each entry point C linkage and default symbol visibility.
#define CVSYS_EXPORT extern "C" __attribute__((visibility("default")))

namespace cvsys {
namespace {

// Goes up in each Counted constructor and down after the last release deletes the object.
// cvsysLiveObjects reports it, so a leaked or double-released reference shows up as a count that
// is off.
std::atomic<int32_t> liveObjects{0};
// Goes up before any argument is checked, so failed calls are counted too.
std::atomic<uint32_t> instantiations{0};
// Kept per thread and cleared at the start of each instantiate, so cvsysLastError describes the
// calling thread's latest attempt.
thread_local std::string lastError;

// Folds ASCII letters only, so "dev1" equals "DEV1", while other bytes must match exactly.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The count starts at 1, so whoever creates the object holds its first reference.
template <class Self, class Base>
struct Counted {
  Base base;
  std::atomic<uint32_t> references{1};

  explicit Counted(const decltype(Base::vtbl) table) : base{table} { ++liveObjects; }
  // `base` is the first member of this standard-layout part, so the
  // interface pointer and the object's address are interconvertible.
  static Self* of(Base* object) { return static_cast<Self*>(reinterpret_cast<Counted*>(object)); }
  static uint32_t addRef(Base* object) { return ++of(object)->references; }
  // Deletes through Self, so the derived destructor runs; a Collection then releases its bags.
  // Returns the count left after this release.
  static uint32_t release(Base* object) {
    Self* self = of(object);
    const uint32_t left = --self->references;
    if (left == 0) {
      delete self;
      --liveObjects;
    }
    return left;
  }
};

struct Bag : Counted<Bag, cvsysPropertyBag> {
  Bag();
  mutable std::mutex mutex;
  Properties properties;  // guarded by mutex

  // Looks up the property under the lock. A missing id gives PROPERTY_MISSING, and a value of
  // another alternative gives WRONG_TYPE; no conversion happens here.
  template <class T>
  cvsysStatus read(uint32_t id, T& out) const {
    std::lock_guard lock(mutex);
    const auto found = properties.find(id);
    if (found == properties.end()) return CVSYS_E_PROPERTY_MISSING;
    const T* value = std::get_if<T>(&found->second);
    if (!value) return CVSYS_E_WRONG_TYPE;
    out = *value;
    return CVSYS_OK;
  }
};

// Aggregate initialization fills the table's slots in declaration order. Here that is addRef,
// release, set string, then the getters for string, uint32, int64, double, boolean and identifier.
const cvsysPropertyBagVtbl kBagTable = {
    &Bag::addRef,
    &Bag::release,
    [](cvsysPropertyBag* self, uint32_t id, const char* value) -> cvsysStatus {
      if (!self || !value) return CVSYS_E_INVALID_ARGUMENT;
      Bag* bag = Bag::of(self);
      std::lock_guard lock(bag->mutex);
      // A string replaces whatever value the id held before, of any type.
      bag->properties[id] = std::string(value);
      return CVSYS_OK;
    },
    [](cvsysPropertyBag* self, uint32_t id, char* buffer, size_t size,
       size_t* length) -> cvsysStatus {
      if (!self) return CVSYS_E_INVALID_ARGUMENT;
      std::string text;
      if (cvsysStatus st = Bag::of(self)->read(id, text); st != CVSYS_OK) return st;
      // The length is reported even when the copy fails, so a caller can size its buffer. For
      // example, "Dev1" has length 4 and needs a buffer of at least 5.
      if (length) *length = text.size();
      if (!buffer || size <= text.size()) return CVSYS_E_BUFFER_TOO_SMALL;
      std::memcpy(buffer, text.c_str(), text.size() + 1);
      return CVSYS_OK;
    },
    [](cvsysPropertyBag* self, uint32_t id, uint32_t* value) -> cvsysStatus {
      if (!self || !value) return CVSYS_E_INVALID_ARGUMENT;
      Integer number;
      if (cvsysStatus st = Bag::of(self)->read(id, number); st != CVSYS_OK) return st;
      // Values that are negative or need more than 32 bits are refused, not truncated.
      if (number.negative || number.magnitude > 0xFFFFFFFFu) return CVSYS_E_WRONG_TYPE;
      *value = uint32_t(number.magnitude);
      return CVSYS_OK;
    },
    [](cvsysPropertyBag* self, uint32_t id, int64_t* value) -> cvsysStatus {
      if (!self || !value) return CVSYS_E_INVALID_ARGUMENT;
      Integer number;
      if (cvsysStatus st = Bag::of(self)->read(id, number); st != CVSYS_OK) return st;
      constexpr uint64_t kMax = uint64_t(INT64_MAX);
      // Positive values may reach INT64_MAX and negative ones INT64_MAX + 1, which is the
      // magnitude of INT64_MIN.
      if (number.magnitude > kMax + (number.negative ? 1 : 0)) return CVSYS_E_WRONG_TYPE;
      *value = number.negative ? int64_t(0 - number.magnitude) : int64_t(number.magnitude);
      return CVSYS_OK;
    },
    [](cvsysPropertyBag* self, uint32_t id, double* value) -> cvsysStatus {
      if (!self || !value) return CVSYS_E_INVALID_ARGUMENT;
      Bag* bag = Bag::of(self);
      double real = 0;
      // Only a value of another type falls back to the integer read. Success and a missing id
      // return at once.
      if (cvsysStatus st = bag->read(id, real); st != CVSYS_E_WRONG_TYPE) {
        if (st == CVSYS_OK) *value = real;
        return st;
      }
      Integer number;
      if (cvsysStatus st = bag->read(id, number); st != CVSYS_OK) return st;
      *value = number.negative ? -double(number.magnitude) : double(number.magnitude);
      return CVSYS_OK;
    },
    [](cvsysPropertyBag* self, uint32_t id, int32_t* value) -> cvsysStatus {
      if (!self || !value) return CVSYS_E_INVALID_ARGUMENT;
      bool flag = false;
      // Only a stored boolean qualifies. It is returned as 1 or 0.
      if (cvsysStatus st = Bag::of(self)->read(id, flag); st != CVSYS_OK) return st;
      *value = flag ? 1 : 0;
      return CVSYS_OK;
    },
    [](cvsysPropertyBag* self, uint32_t id, uint8_t value[16]) -> cvsysStatus {
      if (!self || !value) return CVSYS_E_INVALID_ARGUMENT;
      Identifier bytes{};
      if (cvsysStatus st = Bag::of(self)->read(id, bytes); st != CVSYS_OK) return st;
      std::memcpy(value, bytes.data(), bytes.size());
      return CVSYS_OK;
    },
};

Bag::Bag() : Counted(&kBagTable) {}

// Holds one reference to each bag it lists and gives them all up in its destructor.
struct Collection : Counted<Collection, cvsysPropertyBagCollection> {
  Collection();
  ~Collection() {
    for (cvsysPropertyBag* bag : bags) bag->vtbl->release(bag);
  }
  std::mutex mutex;
  std::vector<cvsysPropertyBag*> bags;  // one reference each; guarded by mutex
};

const cvsysPropertyBagCollectionVtbl kCollectionTable = {
    &Collection::addRef,
    &Collection::release,
    [](cvsysPropertyBagCollection* self) -> uint32_t {
      if (!self) return 0;
      Collection* collection = Collection::of(self);
      std::lock_guard lock(collection->mutex);
      return uint32_t(collection->bags.size());
    },
    [](cvsysPropertyBagCollection* self, uint32_t index, cvsysPropertyBag** bag) -> cvsysStatus {
      if (!self || !bag) return CVSYS_E_INVALID_ARGUMENT;
      Collection* collection = Collection::of(self);
      std::lock_guard lock(collection->mutex);
      // Indexes at or beyond the bag count are refused.
      if (index >= collection->bags.size()) return CVSYS_E_INVALID_ARGUMENT;
      *bag = collection->bags[index];
      (*bag)->vtbl->addRef(*bag);
      return CVSYS_OK;
    },
    [](cvsysPropertyBagCollection* self, cvsysPropertyBag* bag) -> cvsysStatus {
      if (!self || !bag) return CVSYS_E_INVALID_ARGUMENT;
      Collection* collection = Collection::of(self);
      std::lock_guard lock(collection->mutex);
      // The collection takes a reference of its own, so the caller keeps the one it holds. Adding
      // the same bag twice lists it twice and holds two references.
      bag->vtbl->addRef(bag);
      collection->bags.push_back(bag);
      return CVSYS_OK;
    },
};

Collection::Collection() : Counted(&kCollectionTable) {}

struct Framework : Counted<Framework, cvsysFramework> {
  Framework(std::shared_ptr<const Database> database, std::string path);
  const std::shared_ptr<const Database> database;
  const std::string path;
};

// Mode "any": one of the filter's texts equals the device's text of the same
// id; mode "all": every one does. Texts compare without regard to case.
bool matches(const Properties& device, const Properties& filter, int32_t mode) {
  // equal counts the filter texts that match the device; texts counts the filter's string values.
  // Filter values of other types are ignored.
  size_t equal = 0;
  size_t texts = 0;
  for (const auto& [id, value] : filter) {
    const auto* wanted = std::get_if<std::string>(&value);
    if (!wanted) continue;
    ++texts;
    const auto found = device.find(id);
    const auto* have = found == device.end() ? nullptr : std::get_if<std::string>(&found->second);
    if (have && equalsIgnoringCase(*have, *wanted)) ++equal;
  }
  // A filter with no texts matches nothing in either mode. For example, the filter {name id:
  // "dev2"} gives texts = 1 and equal = 1 for a device named "Dev2", so it matches in both modes.
  return mode == CVSYS_SEARCH_ALL ? (texts > 0 && equal == texts) : equal > 0;
}

const cvsysFrameworkVtbl kFrameworkTable = {
    &Framework::addRef,
    &Framework::release,
    [](cvsysFramework* self, cvsysPropertyBag** filter) -> cvsysStatus {
      if (!self || !filter) return CVSYS_E_INVALID_ARGUMENT;
      // Hands out an empty filter bag whose only reference now belongs to the caller.
      Bag* bag = new (std::nothrow) Bag();
      if (!bag) return CVSYS_E_OUT_OF_MEMORY;
      *filter = &bag->base;
      return CVSYS_OK;
    },
    [](cvsysFramework* self, const char* path, cvsysPropertyBag* filter, int32_t mode,
       cvsysPropertyBagCollection** results) -> cvsysStatus {
      if (!self || !path || !filter || !results) return CVSYS_E_INVALID_ARGUMENT;
      if (mode != CVSYS_SEARCH_ALL && mode != CVSYS_SEARCH_ANY) return CVSYS_E_INVALID_ARGUMENT;
      Framework* framework = Framework::of(self);
      // The path must be "//localhost/" followed by the framework's path. A framework made by
      // cvsysInstantiateFramework2 has an empty path, so only "//localhost/" matches it.
      if (std::string(path) != "//localhost/" + framework->path) return CVSYS_E_INVALID_ARGUMENT;
      Properties wanted;
      {
        Bag* filterBag = Bag::of(filter);
        std::lock_guard lock(filterBag->mutex);
        // The filter is copied so that its lock is not held while the devices are scanned.
        wanted = filterBag->properties;
      }
      Collection* collection = new (std::nothrow) Collection();
      if (!collection) return CVSYS_E_OUT_OF_MEMORY;
      for (const auto& device : framework->database->devices) {
        if (!matches(device, wanted, mode)) continue;
        Bag* bag = new (std::nothrow) Bag();
        if (!bag) {
          // Releasing the unfinished collection also releases the bags already added to it.
          collection->release(&collection->base);
          return CVSYS_E_OUT_OF_MEMORY;
        }
        bag->properties = device;
        collection->bags.push_back(&bag->base);  // the collection takes the new reference
      }
      // An empty result is freed, and *results is left unchanged.
      if (collection->bags.empty()) {
        Collection::release(&collection->base);
        return CVSYS_E_NOT_FOUND;
      }
      *results = &collection->base;
      return CVSYS_OK;
    },
};

Framework::Framework(std::shared_ptr<const Database> database, std::string path)
    : Counted(&kFrameworkTable), database(std::move(database)), path(std::move(path)) {}

cvsysStatus instantiate(uint32_t major, uint32_t interfaceVersion, const char* path,
                        cvsysFramework** framework) {
  ++instantiations;
  lastError.clear();
  if (!framework || !path) return CVSYS_E_INVALID_ARGUMENT;
  *framework = nullptr;
  // Major version 1 with interface version 1 or 2 is offered.
  if (major != 1 || interfaceVersion < 1 || interfaceVersion > 2) {
    lastError = "interface version " + std::to_string(major) + "/" +
                std::to_string(interfaceVersion) + " is not offered";
    return CVSYS_E_VERSION;
  }
  try {
    // loadDatabase writes its message straight into lastError. The database is read again for each
    // framework, so a changed variable or file takes effect at the next instantiation.
    auto database = loadDatabase(lastError);
    if (!database) return CVSYS_E_DATABASE;
    *framework = &(new Framework(std::move(database), path))->base;
    return CVSYS_OK;
  } catch (const std::bad_alloc&) {
    return CVSYS_E_OUT_OF_MEMORY;
  }
}

}  // namespace
}  // namespace cvsys

CVSYS_EXPORT cvsysStatus cvsysInstantiateFramework3(uint32_t major, uint32_t,
                                                    uint32_t interfaceVersion,
                                                    const char* frameworkPath,
                                                    cvsysFramework** framework) {
  return cvsys::instantiate(major, interfaceVersion, frameworkPath, framework);
}

CVSYS_EXPORT cvsysStatus cvsysInstantiateFramework2(uint32_t major, uint32_t,
                                                    cvsysFramework** framework) {
  // The interface version is fixed at 2 and the path is empty.
  return cvsys::instantiate(major, 2, "", framework);
}

CVSYS_EXPORT cvsysStatus cvsysCreatePropertyBagCollection(cvsysPropertyBagCollection** collection,
                                                          ...) {
  // Any further arguments are ignored.
  if (!collection) return CVSYS_E_INVALID_ARGUMENT;
  auto* created = new (std::nothrow) cvsys::Collection();
  if (!created) return CVSYS_E_OUT_OF_MEMORY;
  *collection = &created->base;
  return CVSYS_OK;
}

CVSYS_EXPORT size_t cvsysLastError(char* buffer, size_t bufferSize) {
  const std::string& text = cvsys::lastError;
  if (buffer && bufferSize > 0) {
    // At most bufferSize - 1 bytes are copied, so a 10-byte text in a 4-byte buffer gives 3 bytes
    // and a terminator. The full length, 10, is still returned.
    const size_t copied = std::min(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
  }
  return text.size();
}

CVSYS_EXPORT uint32_t cvsysInstantiationCount(void) {
  return cvsys::instantiations.load();
}

CVSYS_EXPORT int32_t cvsysLiveObjects(void) {
  return cvsys::liveObjects.load();
}
