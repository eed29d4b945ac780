// One host shared by client processes, as an instrument is shared: a
// controller and an observer fetch at once, the observer dies mid-fetch,
// and the host and the controller go on; the host keeps nothing of the dead
// client and ends cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "HostProcess.h"

namespace hsdig::test {
namespace {

std::size_t entriesOf(const std::string& folder) {
  std::error_code error;
  std::size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(folder, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

std::size_t descriptorsOf(pid_t pid) {
  return entriesOf("/proc/" + std::to_string(pid) + "/fd");
}
std::size_t threadsOf(pid_t pid) {
  return entriesOf("/proc/" + std::to_string(pid) + "/task");
}

// The rounds a client process has reported so far ("ok N" lines).
int roundsOf(ChildProcess& client) {
  client.poll();
  int rounds = 0;
  const std::string& out = client.out();
  for (std::size_t at = out.find("ok "); at != std::string::npos; at = out.find("ok ", at + 1)) {
    ++rounds;
  }
  return rounds;
}

// Waits until `done` holds, at most kHangBound.
template <class Condition>
bool eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + kHangBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(SharedHost, AClientKilledMidFetchCostsOnlyItself) {
  const std::string resource = uniqueResource();
  HostProcess host({resource});
  const std::string line = host.firstLine();
  std::smatch served;
  const std::regex serving(R"(^hsdig-host: serving .+ on (/\S+), pid [0-9]+\n$)");
  ASSERT_TRUE(std::regex_match(line, served, serving)) << line << host.err();
  const std::string pipePath = served[1];
  host.announced(pipePath);
  const std::size_t idleDescriptors = descriptorsOf(host.pid());
  const std::size_t idleThreads = threadsOf(host.pid());

  ChildProcess controller({HSDIG_REMOTE_CLIENT_PROGRAM, resource, "control"});
  ASSERT_TRUE(eventually([&] { return roundsOf(controller) >= 1; })) << controller.out()
                                                                     << controller.err();
  ChildProcess observer({HSDIG_REMOTE_CLIENT_PROGRAM, resource, "observe"});
  ASSERT_TRUE(eventually([&] { return roundsOf(observer) >= 3; })) << observer.out()
                                                                   << observer.err();

  // Each round of the observer is almost all fetch: killed now, it dies
  // in the middle of one (or between two), with its reply on the way.
  observer.signal(SIGKILL);
  const int killed = observer.waitForExit();
  EXPECT_TRUE(WIFSIGNALED(killed));
  const int before = roundsOf(controller);
  EXPECT_TRUE(eventually([&] { return roundsOf(controller) >= before + 3; }))
      << "the controller stopped after the observer died:\n"
      << controller.out() << controller.err();

  controller.signal(SIGKILL);
  controller.waitForExit();
  EXPECT_TRUE(eventually([&] { return descriptorsOf(host.pid()) == idleDescriptors; }))
      << descriptorsOf(host.pid()) << " descriptors open, " << idleDescriptors << " when idle";
  // A worker the server made for the clients may stay, with its three
  // threads, until they retire after a long idle wait; nothing more.
  EXPECT_TRUE(eventually([&] { return threadsOf(host.pid()) <= idleThreads + 3; }))
      << threadsOf(host.pid()) << " threads, " << idleThreads << " when idle";

  host.signal(SIGTERM);
  const int ended = host.waitForExit();
  EXPECT_TRUE(ended != -1 && WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << host.err();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(pipePath)));
}

}  // namespace
}  // namespace hsdig::test
