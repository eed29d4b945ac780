// The framework starts once per process however many threads look up at
// the same time (run under the thread sanitizer as well).
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "Diagnostics.h"
#include "TestDatabase.h"
#include "session/SystemAPIDeviceInformationRetriever.h"

namespace hsdig {
namespace {

TEST(DeviceLookupThreads, SixteenThreadsStartTheFrameworkOnce) {
  test::TestDatabase database(R"({"devices": [
    {"name": "Dev1", "properties": {"0x1024000": 1,
      "0x1022000": {"identifier": "0102030405060708090a0b0c0d0e0f10"}, "0x103E000": 1, "0x1007000": 2}}]})");
  const uint32_t startsBefore = cvsysInstantiationCount();
  const int32_t objectsBefore = cvsysLiveObjects();
  constexpr int kThreads = 16;
  std::vector<Status> statuses(kThreads);
  std::vector<DeviceInformation> found(kThreads);
  {
    SysAPIFrameworkLoader loader;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        found[i] =
            SystemAPIDeviceInformationRetriever(loader).getDeviceInformation("Dev1", statuses[i]);
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(cvsysInstantiationCount() - startsBefore, 1u);
  }
  const DeviceIdentifier expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(statuses[i].code(), 0);
    EXPECT_EQ(found[i].identifier, expected);
  }
  // Every bag, collection and the framework itself were released.
  EXPECT_EQ(cvsysLiveObjects(), objectsBefore);
}

}  // namespace
}  // namespace hsdig
