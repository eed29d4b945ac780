// When memory runs out, the exports and the conversion give the
// out-of-memory status (-52000, moved into the driver's range: 0xBFFA9400),
// not the internal error (0xBFFA9403).
//
// This program replaces the global allocation functions with ones that can
// be told to fail one allocation of the calling thread; the library's code
// is linked into the program and allocates through them. The library itself
// keeps the standard ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "errors/Exception.h"
#include "conversion/CallError.h"
#include "conversion/RemoteErrorConverter.h"
#include "hsdigRemote/hsdigRemote.h"
#include "support/EngineSession.h"

namespace {

// Allocations of this thread still let through before one fails; negative:
// none fails.
thread_local long allowedBeforeFailure = -1;
thread_local int failuresGiven = 0;

void* allocate(std::size_t size) {
  if (allowedBeforeFailure >= 0 && allowedBeforeFailure-- == 0) {
    ++failuresGiven;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Lets `allowed` allocations of this thread through, fails the next one,
// and allocates normally again afterwards.
class FailingAllocation {
 public:
  explicit FailingAllocation(long allowed) {
    failuresGiven = 0;
    allowedBeforeFailure = allowed;
  }
  ~FailingAllocation() { allowedBeforeFailure = -1; }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  // Ends the failing before the caller's checks allocate.
  int end() {
    allowedBeforeFailure = -1;
    return failuresGiven;
  }
};

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace hsdig {
namespace {

constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFA9400);
constexpr ViStatus kTimedOut = static_cast<ViStatus>(0xBFFA9157);

TEST(OutOfMemory, ErrorMessageExportsGiveTheOutOfMemoryStatus) {
  using Export = ViStatus (*)(ViSession, ViStatus, ViInt32, ViChar[]);
  struct Row {
    const char* name;
    Export call;
  };
  const Row rows[] = {
      {"hsdigRemote_GetErrorMessage", &hsdigRemote_GetErrorMessage},
      {"hsdigRemote_QLGetErrorMessage", &hsdigRemote_QLGetErrorMessage},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Once with memory, so that what is made once per process is made.
    const ViStatus needed = row.call(0, kTimedOut, 0, nullptr);
    ASSERT_GT(needed, 0);

    FailingAllocation failing(0);
    const ViStatus status = row.call(0, kTimedOut, 0, nullptr);
    EXPECT_EQ(failing.end(), 1) << "the call met the failing allocation";
    EXPECT_EQ(status, kOutOfMemory);

    EXPECT_EQ(row.call(0, kTimedOut, 0, nullptr), needed) << "with memory again, as before";
  }
}

TEST(OutOfMemory, FinishCallGivesAndRecordsTheOutOfMemoryStatus) {
  test::EngineSession session;
  struct Row {
    const char* name;
    long allowed;  // allocations let through before the failing one
  };
  // The first allocation is finishCall's own; the second the translation's,
  // which reports running out of memory as a status of its own.
  const Row rows[] = {
      {"finishing the call", 0},
      {"translating the call's status", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    session.wrapper().clearErrorInfo(1);
    Status local;
    local.set(kTimedOut);
    ViStatus result = 0;
    int failures = 0;
    {
      FailingAllocation failing(row.allowed);
      result = remoteErrorConverter().finishCall(session.wrapper(), local, CallError{}, 0,
                                                 kSecondaryErrorCallFrame);
      failures = failing.end();
    }
    EXPECT_EQ(failures, 1) << "the call met the failing allocation";
    EXPECT_EQ(result, kOutOfMemory);
    ViStatus primary = 0, secondary = -1;
    EXPECT_EQ(session.wrapper().getErrorInfo(&primary, &secondary, 0, nullptr, 1), 1)
        << "an empty elaboration";
    EXPECT_EQ(primary, kOutOfMemory) << "the session records the status the call gave";
    EXPECT_EQ(secondary, 0);
  }
}

TEST(OutOfMemory, BoundaryStatusOfEachKindOfException) {
  struct Row {
    const char* name;
    void (*thrower)();
    ViStatus status;
  };
  const Row rows[] = {
      {"std::bad_alloc", [] { throw std::bad_alloc(); }, kOutOfMemory},
      {"the library's out of memory", [] { throw Exception(-52000); }, kOutOfMemory},
      {"the library's other failures", [] { throw Exception(kTimedOut); },
       static_cast<ViStatus>(0xBFFA9403)},
      {"another standard exception", [] { throw std::length_error("l"); },
       static_cast<ViStatus>(0xBFFA9403)},
      {"outside the standard hierarchy", [] { throw 42; }, static_cast<ViStatus>(0xBFFA9403)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ViStatus status = 0;
    try {
      row.thrower();
    } catch (...) {
      status = boundaryStatus();
    }
    EXPECT_EQ(status, row.status);
  }
}

}  // namespace
}  // namespace hsdig
